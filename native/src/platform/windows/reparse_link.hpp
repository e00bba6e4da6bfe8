#pragma once
// Where a symbolic link (a reparse point) leads, read from the link's own
// data: what the system gives when its target cannot be opened. Pure, since
// the bytes come from the file system and are read as outside input.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

namespace zemvo::platform::windows {

// The path a symbolic link's reparse data (as FSCTL_GET_REPARSE_POINT hands
// it) names, for the link at `link`: a relative target taken from the link's
// folder, an absolute one in its Win32 form (drive or UNC). Nothing for data
// that is not a symbolic link's (a junction, an app link, a cloud file), that
// is cut short or points outside itself, or that names a path only the
// kernel's object namespace knows.
std::optional<std::filesystem::path> symlink_destination(std::span<const std::byte> data,
                                                         const std::filesystem::path& link);

}  // namespace zemvo::platform::windows
