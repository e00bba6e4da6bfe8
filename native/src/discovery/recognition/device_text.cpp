#include "discovery/recognition/device_text.hpp"

#include "text/utf8.hpp"

namespace zemvo::discovery {

std::string clean_device_text(std::string_view bytes) {
    const std::string valid = text::decode_utf8_lossy(bytes);
    std::string out;
    std::size_t pos = 0, count = 0;
    bool space = false;
    while (pos < valid.size() && count < device_text_limit) {
        const std::size_t start = pos;
        const char32_t c = text::next_code_point(valid, pos);
        if (text::is_white_space(c)) {
            space = !out.empty();
            continue;
        }
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) continue;
        if (space) {
            out += ' ';
            ++count;
            space = false;
            if (count == device_text_limit) break;
        }
        out.append(valid, start, pos - start);
        ++count;
    }
    return out;
}

std::string mdns_host_name(std::string_view name) {
    if (name.ends_with('.')) name.remove_suffix(1);
    constexpr std::string_view local = ".local";
    if (name.size() > local.size() && text::to_lower_ascii(name.substr(name.size() - local.size())) == local) {
        name.remove_suffix(local.size());
    }
    return clean_device_text(name);
}

}  // namespace zemvo::discovery
