#include "platform/documents.hpp"

#include "platform/posix/documents_user_dirs.hpp"

#include <cstdlib>
#include <system_error>

namespace zemvo::platform {

namespace fs = std::filesystem;

std::optional<fs::path> documents_folder() {
    // A relative HOME names no folder of its own (it would move with the
    // current folder), so it counts as none, as an unset one does.
    const char* home_var = std::getenv("HOME");
    const std::string home = home_var != nullptr && home_var[0] == '/' ? home_var : "";

    // XDG_CONFIG_HOME counts only when absolute (the base-directory rule).
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (!home.empty()) {
        config = fs::path(home) / ".config";
    }

    std::optional<std::string> dir;
    if (!config.empty()) {
        if (auto text = read_file(config / "user-dirs.dirs")) dir = posix::documents_dir_from_user_dirs(*text, home);
    }
    if (!dir && !home.empty()) dir = home + "/Documents";
    if (!dir) return std::nullopt;

    std::error_code ec;
    if (!fs::is_directory(*dir, ec)) return std::nullopt;
    return fs::path(*dir);
}

}  // namespace zemvo::platform
