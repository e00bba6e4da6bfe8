#include "text/ipv4.hpp"

#include <charconv>

namespace zemvo::text {

bool is_ipv4(std::string_view text) {
    int octets = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        unsigned value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            ++i;
        }
        const std::size_t digits = i - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) return false;
        if (++octets == 4) return i == text.size();
        if (i >= text.size() || text[i] != '.') return false;
        ++i;
    }
}

unsigned long last_octet(std::string_view address) {
    const std::size_t dot = address.rfind('.');
    const std::string_view tail = dot == std::string_view::npos ? address : address.substr(dot + 1);
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (ec != std::errc() || end != tail.data() + tail.size() || tail.empty()) return 0;
    return value;
}

}  // namespace zemvo::text
