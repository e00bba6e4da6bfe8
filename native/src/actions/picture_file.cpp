#include "actions/picture_file.hpp"

#include "actions/map_file.hpp"
#include "text/base64.hpp"

namespace zemvo::actions {
namespace {

// The eight bytes every PNG file begins with.
constexpr std::string_view png_signature{"\x89PNG\r\n\x1a\n", 8};

}  // namespace

Answer export_picture(const std::optional<std::filesystem::path>& folder, std::string_view format, std::string_view data) {
    if (format != "svg" && format != "png") return fail(unknown_format);
    if (data.empty()) return fail(empty_picture);
    if (format == "svg") return write_document(folder, "home-network.svg", data);
    const auto bytes = text::decode_base64(data);
    if (!bytes) return fail(bad_picture);
    if (!bytes->starts_with(png_signature)) return fail(not_png);
    return write_document(folder, "home-network.png", *bytes);
}

}  // namespace zemvo::actions
