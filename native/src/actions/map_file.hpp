#pragma once
// export_json and import_json: the map file "home-network.json" in the user's
// Documents folder. Only text is carried; the document is the page's business.
#include "bridge/answer.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zemvo::actions {

inline constexpr const char* map_file_name = "home-network.json";
inline constexpr const char* unknown_path = "unknown path";

// The path as text the page can show (ill-formed bytes become U+FFFD).
std::string path_text(const std::filesystem::path& path);

// Writes bytes as the file `name` in folder, with the map file's care (a link
// followed, anything but a regular file refused, the old content replaced
// whole or left whole), and answers its path text. No folder: "unknown
// path"; a failure: the system failure text.
Answer write_document(const std::optional<std::filesystem::path>& folder, const std::filesystem::path& name,
                      std::string_view bytes);

// Writes text, byte for byte, as the map file in folder and answers its path
// text. No folder: "unknown path"; a failure: the system failure text, with
// the previous map file left whole.
Answer export_map(const std::optional<std::filesystem::path>& folder, std::string_view text);

// The whole text of the map file in folder, unchanged (a byte-order mark
// included). No folder: "unknown path"; a failure: "Couldn't read PATH: WHY".
Answer import_map(const std::optional<std::filesystem::path>& folder);

}  // namespace zemvo::actions
