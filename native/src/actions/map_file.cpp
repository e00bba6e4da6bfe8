#include "actions/map_file.hpp"

#include "text/utf8.hpp"
#include "platform/documents.hpp"

namespace zemvo::actions {

std::string path_text(const std::filesystem::path& path) { return text::decode_utf8_lossy(path.string()); }

Answer write_document(const std::optional<std::filesystem::path>& folder, const std::filesystem::path& name,
                      std::string_view bytes) {
    if (!folder) return fail(unknown_path);
    const auto path = *folder / name;
    if (auto written = platform::replace_file(path, bytes); !written) return fail(written.error());
    return Json(path_text(path));
}

Answer export_map(const std::optional<std::filesystem::path>& folder, std::string_view text) {
    return write_document(folder, map_file_name, text);
}

Answer import_map(const std::optional<std::filesystem::path>& folder) {
    if (!folder) return fail(unknown_path);
    const auto path = *folder / map_file_name;
    const std::string failed = "Couldn't read " + path_text(path) + ": ";
    auto text = platform::read_file(path);
    if (!text) return fail(failed + text.error());
    if (!text::is_valid_utf8(*text)) return fail(failed + "stream did not contain valid UTF-8");
    return Json(std::move(*text));
}

}  // namespace zemvo::actions
