#include "discovery/recognition/display_name.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <cctype>

namespace zemvo::discovery {
namespace {

bool hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool all_hex(std::string_view s, std::size_t at_least) {
    return s.size() >= at_least && std::all_of(s.begin(), s.end(), hex);
}

// Twelve hex digits, alone or in six pairs joined by one kind of separator.
bool hardware_address(std::string_view s) {
    if (s.size() == 12) return all_hex(s, 12);
    if (s.size() != 17) return false;
    const char sep = s[2];
    if (sep != ':' && sep != '-' && sep != '_' && sep != '.') return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i % 3 == 2 ? s[i] != sep : !hex(s[i])) return false;
    }
    return true;
}

struct Prefix {
    std::string_view text;  // lower case
    std::size_t hex_digits;  // at least this many hex digits follow, and nothing else
};

constexpr Prefix prefixes[] = {
    {"brw", 6}, {"brn", 6}, {"epson", 6}, {"hp", 6}, {"android-", 8}, {"esp_", 6}, {"esp-", 6},
};

}  // namespace

bool is_generated_host_name(std::string_view name) {
    const std::string lower = text::to_lower_ascii(name);
    if (hardware_address(lower)) return true;
    return std::any_of(std::begin(prefixes), std::end(prefixes), [&](const Prefix& p) {
        return lower.starts_with(p.text) &&
               all_hex(std::string_view(lower).substr(p.text.size()), p.hex_digits);
    });
}

std::string display_name(const std::string& host_name, const std::string& instance_name) {
    if (!instance_name.empty() && (host_name.empty() || is_generated_host_name(host_name))) return instance_name;
    return host_name;
}

}  // namespace zemvo::discovery
