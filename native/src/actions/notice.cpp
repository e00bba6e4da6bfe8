#include "actions/notice.hpp"

#include "text/utf8.hpp"

namespace zemvo::actions {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool is_line_break(char32_t c) { return c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029'; }

// Controls say nothing to a reader, and the direction overrides could make a
// device's name read as something it is not.
bool is_hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string notice_line(std::string_view raw, std::size_t max) {
    const std::string text = zemvo::text::decode_utf8_lossy(raw);
    std::string out;
    std::size_t last_whole = 0;  // length of `out` that still leaves room for the ellipsis
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = zemvo::text::next_code_point(text, pos);
        std::string_view piece(text.data() + start, pos - start);
        if (is_line_break(c)) piece = " ";
        else if (is_hidden(c)) continue;
        if (out.size() + piece.size() > max) {
            out.resize(last_whole);
            out += kEllipsis;
            return out;
        }
        out += piece;
        if (out.size() + kEllipsis.size() <= max) last_whole = out.size();
    }
    return out;
}

}  // namespace zemvo::actions
