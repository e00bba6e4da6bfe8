#pragma once
// The parts of replacing a file that tests reach directly: how a path's links
// are followed, and the choice of temporary file.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zemvo::platform::posix {

// The path with its last part's symbolic links followed, one after another,
// to what they finally name (which need not exist yet). Fails with the errno
// of the lookup, ELOOP for a cycle.
std::expected<std::filesystem::path, int> resolve_links(const std::filesystem::path& path);

struct ReplaceOptions {
    // An unnamed temporary file where the system has them; false takes the
    // named way that filesystems without them use.
    bool unnamed_temp = true;
};

std::expected<void, std::string> replace_file_with(const std::filesystem::path& path, std::string_view bytes,
                                                   const ReplaceOptions& options);

}  // namespace zemvo::platform::posix
