#include "update/versions.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <limits>

namespace zemvo::update {
namespace {

std::string_view strip_v(std::string_view text) {
    const auto n = text.find_first_not_of("vV");
    return n == std::string_view::npos ? std::string_view{} : text.substr(n);
}

std::optional<std::uint32_t> parse_piece(std::string_view piece) {
    piece = text::trim_white_space(piece);
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    std::string_view rest = strip_v(text::trim_white_space(text));
    Version parts;
    while (true) {
        const auto dot = rest.find('.');
        const auto piece = parse_piece(rest.substr(0, dot));
        if (!piece) return std::nullopt;
        parts.push_back(*piece);
        if (dot == std::string_view::npos) return parts;
        rest.remove_prefix(dot + 1);
    }
}

std::string normalise_version(std::string_view text) { return std::string(strip_v(text::trim_white_space(text))); }

int compare_versions(const Version& a, const Version& b) {
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t x = i < a.size() ? a[i] : 0;
        const std::uint32_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool is_newer(std::string_view latest, std::string_view current) {
    const auto l = parse_version(latest);
    const auto c = parse_version(current);
    return l && c && compare_versions(*l, *c) > 0;
}

}  // namespace zemvo::update
