#include "actions/picture_file.hpp"

#include "actions/map_file.hpp"
#include "text/base64.hpp"

namespace zemvo::actions {

Answer export_picture(const std::optional<std::filesystem::path>& folder, std::string_view format, std::string_view data) {
    if (format == "svg") return write_document(folder, "home-network.svg", data);
    if (format != "png") return fail(unknown_format);
    const auto bytes = text::decode_base64(data);
    if (!bytes) return fail(bad_picture);
    return write_document(folder, "home-network.png", *bytes);
}

}  // namespace zemvo::actions
