#include "text/lower_case.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zemvo::text {
namespace {

struct Lowering {
    char32_t from;
    char32_t to;
    char32_t then;  // a second character, or 0
};

// From the Unicode character database: the non-ASCII characters whose lower
// case is an ASCII letter, more than one character, or of another UTF-8 length.
constexpr std::array<Lowering, 25> special_lowering{{
    {0x0130, 0x0069, 0x0307}, {0x023A, 0x2C65, 0}, {0x023E, 0x2C66, 0}, {0x1E9E, 0x00DF, 0},
    {0x2126, 0x03C9, 0},      {0x212A, 0x006B, 0}, {0x212B, 0x00E5, 0}, {0x2C62, 0x026B, 0},
    {0x2C64, 0x027D, 0},      {0x2C6D, 0x0251, 0}, {0x2C6E, 0x0271, 0}, {0x2C6F, 0x0250, 0},
    {0x2C70, 0x0252, 0},      {0x2C7E, 0x023F, 0}, {0x2C7F, 0x0240, 0}, {0xA78D, 0x0265, 0},
    {0xA7AA, 0x0266, 0},      {0xA7AB, 0x025C, 0}, {0xA7AC, 0x0261, 0}, {0xA7AD, 0x026C, 0},
    {0xA7AE, 0x026A, 0},      {0xA7B0, 0x029E, 0}, {0xA7B1, 0x0287, 0}, {0xA7B2, 0x029D, 0},
    {0xA7C5, 0x0282, 0},
}};

}  // namespace

std::string lower_case(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char c = utf8[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = next_code_point(utf8, pos);
        const auto it = std::ranges::find(special_lowering, cp, &Lowering::from);
        if (it == special_lowering.end()) {
            out.append(utf8.substr(start, pos - start));
            continue;
        }
        append_utf8(out, it->to);
        if (it->then) append_utf8(out, it->then);
    }
    return out;
}

}  // namespace zemvo::text
