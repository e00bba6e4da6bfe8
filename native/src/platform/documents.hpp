#pragma once
// The user's Documents folder and the one file the program keeps there.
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
// The new content goes to a temporary file beside it, reaches the disk, and
// only then takes the file's place, so a failure leaves the previous file
// whole. An existing file keeps its permissions, and one this process may not
// write is refused rather than replaced. Fails with the system failure text.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view bytes);

// The whole content of the file at path, as bytes; the system failure text
// when it cannot be read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace zemvo::platform
