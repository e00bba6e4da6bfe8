#include "discovery/device_name.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <vector>

namespace zemvo::discovery {
namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Four labels of decimal digits only: what any address reader would take for
// an IPv4 address, leading zeros and all.
bool reads_as_ipv4(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    int labels = 0;
    std::size_t digits = 0;
    for (const char c : name) {
        if (c == '.') {
            if (digits == 0) return false;
            ++labels;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0 && labels == 3;
}

}  // namespace

std::string clean_device_name(std::string_view name) {
    const std::string text = text::decode_utf8_lossy(name);
    std::string out;
    std::size_t label = 0;  // characters kept in the current label
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = text::next_code_point(text, pos);
        if (is_control(c)) continue;
        if (c == U'.') {
            label = 0;
            out += '.';
            continue;
        }
        if (label == max_label_length) continue;
        ++label;
        out.append(text, start, pos - start);
    }
    return reads_as_ipv4(out) ? std::string() : out;
}

}  // namespace zemvo::discovery
