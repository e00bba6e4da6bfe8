#pragma once
// The user's Documents folder and the one file the program keeps there.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::platform {

// The current user's Documents folder as the desktop defines it, when it
// exists. It is never created: a missing folder gives none.
std::optional<std::filesystem::path> documents_folder();

// Replaces the whole content of the file at path with bytes, or creates it.
// A link is followed to the file it names. The new content goes to a
// temporary file beside that file (one without a name where the system has
// them, so nothing is left behind if the process dies), reaches the disk, and
// only then takes the file's place, so a failure leaves the previous file
// whole; it keeps the file's owner and permissions. Where a new file cannot
// take its place (a folder that takes no new files, a file with other hard
// links, an owner this process cannot give a file to, no room for old and new
// content at once) the file is written where it is, with its space reserved
// first. A file this process may not write is refused, and so is anything
// that is not a regular file. Fails with the system failure text.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes);

// Generous for a map, small enough to read into memory at once.
inline constexpr std::size_t max_read_size = std::size_t{64} << 20;

// The whole content of the regular file at path, as bytes; the system failure
// text when it cannot be read, when it is not a regular file (a pipe or a
// device is refused without waiting on it), or when it is larger than limit.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path,
                                                  std::size_t limit = max_read_size);

}  // namespace zemvo::platform
