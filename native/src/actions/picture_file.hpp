#pragma once
// export_image: the map as a picture, "home-network.svg" or
// "home-network.png", written beside the map file in the Documents folder.
#include "bridge/answer.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zemvo::actions {

inline constexpr const char* unknown_format = "That picture format is not known.";
inline constexpr const char* bad_picture = "The picture's data is not valid base64.";
inline constexpr const char* empty_picture = "The picture is empty; the previous file was left as it was.";
inline constexpr const char* not_png = "The picture's data is not a PNG image.";

// format "svg": data is the SVG text, written as it is; format "png": data is
// the PNG in base64. Answers the written file's path text; otherwise
// "unknown path", the system failure text, or one of the texts above. No
// picture is written empty: a page that could not draw it (a canvas over the
// engine's size limit gives "data:,") must not replace the last good one.
Answer export_picture(const std::optional<std::filesystem::path>& folder, std::string_view format, std::string_view data);

}  // namespace zemvo::actions
