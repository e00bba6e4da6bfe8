#pragma once
// Reading the desktop's user-dirs.dirs (written by xdg-user-dirs-update), the
// file where a user who moved or renamed the Documents folder says where it is.
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::platform::posix {

// The XDG_DOCUMENTS_DIR of the file's text: "$HOME/..." (made absolute with
// home) or an absolute path, in double quotes with backslash escapes. The last
// valid line wins; none when no line gives one.
std::optional<std::string> documents_dir_from_user_dirs(std::string_view text, std::string_view home);

}  // namespace zemvo::platform::posix
