#include "discovery/block.hpp"

#include "text/ipv4.hpp"

#include <charconv>

namespace zemvo::discovery {
namespace {

std::uint32_t mask_of(int length) { return length <= 0 ? 0u : ~std::uint32_t{0} << (32 - length); }

}  // namespace

std::optional<std::uint32_t> ipv4_number(std::string_view text) {
    if (!text::is_ipv4(text)) return std::nullopt;
    std::uint32_t value = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        unsigned octet = 0;
        at = std::from_chars(at, end, octet).ptr + 1;
        value = value << 8 | octet;
    }
    return value;
}

std::string ipv4_text(std::uint32_t a) {
    return std::to_string(a >> 24) + '.' + std::to_string(a >> 16 & 255) + '.' + std::to_string(a >> 8 & 255) + '.' +
           std::to_string(a & 255);
}

Block Block::around(std::uint32_t address, int length) {
    if (length < 0) length = 0;
    if (length > 32) length = 32;
    return Block{address & mask_of(length), length};
}

std::optional<Block> Block::from_cidr(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto address = ipv4_number(text.substr(0, slash));
    const std::string_view bits = text.substr(slash + 1);
    int length = -1;
    const auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), length);
    if (!address || ec != std::errc() || end != bits.data() + bits.size() || bits.empty() || bits.size() > 2 ||
        length < 0 || length > 32) {
        return std::nullopt;
    }
    return around(*address, length);
}

std::uint32_t Block::last() const { return network | ~mask_of(length); }

bool Block::contains(std::uint32_t address) const { return (address & mask_of(length)) == network; }

bool Block::contains(std::string_view address) const {
    const auto a = ipv4_number(address);
    return a && contains(*a);
}

bool Block::is_edge(std::uint32_t address) const {
    return length <= 30 && (address == first() || address == last());
}

std::string Block::cidr() const { return ipv4_text(network) + '/' + std::to_string(length); }

ScanArea ScanArea::of(std::uint32_t address, int real_length) {
    const Block network = Block::around(address, real_length);
    return {network, network.length < widest_scan ? Block::around(address, widest_scan) : network};
}

ScanArea ScanArea::everywhere() { return {Block{0, 0}, Block{0, 0}}; }

bool ScanArea::holds(std::uint32_t address) const { return scanned.contains(address) && !network.is_edge(address); }

bool ScanArea::holds(std::string_view address) const {
    const auto a = ipv4_number(address);
    return a && holds(*a);
}

std::vector<std::string> ScanArea::candidates() const {
    std::vector<std::string> out;
    // Only a block a scan may cover is listed; `everywhere` is for reading.
    if (scanned.length < widest_scan) return out;
    out.reserve(static_cast<std::size_t>(scanned.size()));
    for (std::uint64_t a = scanned.first(); a <= scanned.last(); ++a) {
        if (holds(static_cast<std::uint32_t>(a))) out.push_back(ipv4_text(static_cast<std::uint32_t>(a)));
    }
    return out;
}

}  // namespace zemvo::discovery
