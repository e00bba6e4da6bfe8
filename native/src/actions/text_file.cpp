#include "actions/text_file.hpp"

#include "actions/map_file.hpp"
#include "text/utf8.hpp"

#include <algorithm>
#include <array>

namespace zemvo::actions {
namespace {

constexpr std::size_t max_name_bytes = 200;

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Windows opens its devices under these names in every folder, whatever
// follows the first dot ("nul.csv" is the null device); the superscript
// digits count too.
bool device_name(std::string_view name) {
    const std::string stem = upper_ascii(name.substr(0, name.find('.')));
    const std::string_view trimmed = text::trim_white_space(stem);
    static constexpr std::array<std::string_view, 6> plain{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::ranges::find(plain, trimmed) != plain.end()) return true;
    if (trimmed.size() < 4) return false;
    const std::string_view head = trimmed.substr(0, 3);
    if (head != "COM" && head != "LPT") return false;
    const std::string_view digit = trimmed.substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
           digit == "\xC2\xB3";
}

}  // namespace

bool plain_file_name(std::string_view name) {
    if (name.empty() || name.size() > max_name_bytes || !text::is_valid_utf8(name)) return false;
    if (name == "." || name == "..") return false;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return false;
        if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    if (name.back() == '.' || name.back() == ' ') return false;
    return !device_name(name);
}

Answer export_text(const std::optional<std::filesystem::path>& folder, std::string_view name, std::string_view text) {
    if (!plain_file_name(name)) return fail(bad_file_name);
    // Read as UTF-8 on every system, not in the local code page.
    const std::u8string utf8(reinterpret_cast<const char8_t*>(name.data()), name.size());
    if (!folder) return fail(unknown_path);
    return write_document(folder, std::filesystem::path(utf8), text);
}

}  // namespace zemvo::actions
