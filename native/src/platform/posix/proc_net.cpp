#include "platform/posix/proc_net.hpp"

#include <bit>
#include <charconv>

namespace zemvo::platform::posix {
namespace {

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <typename F>
void each_line(std::string_view text, F f) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        f(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

template <typename T>
bool number(std::string_view s, T& out, int base) {
    if (s.starts_with("0x")) s.remove_prefix(2);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// The listing prints the address as the 32-bit word that holds its bytes in
// network order, read on this machine.
std::uint32_t host_order(std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) return std::byteswap(word);
    return word;
}

constexpr unsigned rtf_up = 0x1;
constexpr unsigned atf_com = 0x2;

}  // namespace

std::vector<ProcDefaultRoute> parse_proc_routes(std::string_view listing) {
    std::vector<ProcDefaultRoute> out;
    each_line(listing, [&](std::string_view line) {
        const auto f = fields(line);
        std::uint32_t destination = 0, gateway = 0, mask = 0;
        unsigned flags = 0;
        std::uint64_t metric = 0;
        if (f.size() < 8 || !number(f[1], destination, 16) || !number(f[2], gateway, 16) || !number(f[3], flags, 16) ||
            !number(f[6], metric, 10) || !number(f[7], mask, 16)) {
            return;
        }
        if (destination != 0 || mask != 0 || (flags & rtf_up) == 0) return;
        out.push_back({std::string(f[0]), host_order(gateway), metric});
    });
    return out;
}

std::map<std::string, std::size_t> parse_proc_arp(std::string_view listing) {
    std::map<std::string, std::size_t> out;
    each_line(listing, [&](std::string_view line) {
        const auto f = fields(line);
        unsigned flags = 0;
        if (f.size() < 6 || !number(f[2], flags, 16) || (flags & atf_com) == 0) return;
        if (f[3] == "00:00:00:00:00:00") return;
        ++out[std::string(f[5])];
    });
    return out;
}

}  // namespace zemvo::platform::posix
