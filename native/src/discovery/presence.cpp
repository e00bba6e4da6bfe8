#include "discovery/presence.hpp"


namespace zemvo::discovery {

bool names_no_device(std::string_view address, std::span<const Block> networks) {
    const auto a = ipv4_number(address);
    if (!a) return true;
    if ((*a >> 28) == 0xe || *a == 0xffffffff) return true;
    const Block* home = nullptr;
    for (const Block& b : networks) {
        if (b.contains(*a) && (home == nullptr || b.length > home->length)) home = &b;
    }
    return (home ? *home : Block::around(*a, 24)).is_edge(*a);
}

bool probe_resolved(std::optional<platform::NeighbourState> before, std::optional<platform::NeighbourState> after) {
    using enum platform::NeighbourState;
    if (!after) return false;
    if (*after == reachable) return true;
    return *after == unknown && !before;
}

bool is_present(std::string_view address, const Evidence& e, std::span<const Block> networks) {
    if (names_no_device(address, networks)) return false;
    const bool tcp = e.tcp == TcpAnswer::accepted || (e.tcp == TcpAnswer::refused && e.local_block);
    return e.echo || tcp || e.own_request.value_or(false) || probe_resolved(e.row_before, e.row_after);
}

bool is_public_address(std::string_view address) {
    const auto a = ipv4_number(address);
    if (!a) return false;
    // The blocks that the internet does not route (RFC 6890's registry).
    static constexpr Block set_aside[] = {
        {0x00000000, 8},   // this network
        {0x0A000000, 8},   // private
        {0x64400000, 10},  // carriers' shared space
        {0x7F000000, 8},   // loopback
        {0xA9FE0000, 16},  // link-local
        {0xAC100000, 12},  // private
        {0xC0000000, 24},  // protocol assignments
        {0xC0000200, 24},  // documentation
        {0xC0A80000, 16},  // private
        {0xC6120000, 15},  // benchmarking
        {0xC6336400, 24},  // documentation
        {0xCB007100, 24},  // documentation
        {0xE0000000, 4},   // multicast
        {0xF0000000, 4},   // reserved, and the limited broadcast
    };
    for (const Block& b : set_aside) {
        if (b.contains(*a)) return false;
    }
    return true;
}

bool wants_tcp(std::string_view address, bool local_block, bool row_before, std::span<const Block> networks) {
    if (names_no_device(address, networks)) return false;
    if (local_block) return row_before;
    return !is_public_address(address);
}

}  // namespace zemvo::discovery
