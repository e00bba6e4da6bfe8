#include "discovery/adapters.hpp"

#include "text/utf8.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace zemvo::discovery {
namespace {

using platform::AdapterFacts;

constexpr unsigned arphrd_ether = 1;

AdapterKind linux_kind(const AdapterFacts& f) {
    if (f.point_to_point || f.tun || f.link_type != arphrd_ether || !f.hardware_address) return AdapterKind::vpn;
    if (f.wireless) return AdapterKind::wifi;
    if (f.device || f.physical_below) return AdapterKind::ethernet;
    return AdapterKind::virtual_adapter;
}

// IfType values (ipifcons.h).
constexpr unsigned if_ethernet = 6, if_ppp = 23, if_prop_virtual = 53, if_ieee80211 = 71, if_tunnel = 131;

bool mentions(std::string_view text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

AdapterKind windows_kind(const AdapterFacts& f) {
    const std::string description = text::to_lower_ascii(f.description);
    const std::string name = text::to_lower_ascii(f.name);
    if (f.if_type == if_tunnel || f.if_type == if_ppp ||
        mentions(description, {"wireguard", "wintun", "tap-windows", "openvpn", "vpn", "anyconnect", "tunnel"})) {
        return AdapterKind::vpn;
    }
    if (name.starts_with("vethernet") || f.if_type == if_prop_virtual ||
        mentions(description, {"hyper-v", "virtualbox", "vmware", "virtual", "loopback"})) {
        return AdapterKind::virtual_adapter;
    }
    if (f.if_type == if_ieee80211) return AdapterKind::wifi;
    if (f.if_type == if_ethernet) return AdapterKind::ethernet;
    return AdapterKind::virtual_adapter;
}

bool physical(const Adapter& a) { return a.kind == AdapterKind::ethernet || a.kind == AdapterKind::wifi; }

bool link_local(std::uint32_t address) { return (address >> 16) == (169u << 8 | 254u); }

// The adapter of `among` with a default route of its own and the lowest
// metric, the first listed winning a tie.
std::optional<std::size_t> lowest_route(const std::vector<Adapter>& adapters, const std::vector<std::size_t>& among) {
    std::optional<std::size_t> best;
    for (const std::size_t i : among) {
        const Adapter& a = adapters[i];
        if (a.gateway.empty()) continue;
        const auto metric = [](const Adapter& x) {
            return x.route_metric.value_or(std::numeric_limits<std::uint64_t>::max());
        };
        if (!best || metric(a) < metric(adapters[*best])) best = i;
    }
    return best;
}

}  // namespace

AdapterKind adapter_kind(const AdapterFacts& facts) {
    return facts.system == platform::AdapterSystem::windows ? windows_kind(facts) : linux_kind(facts);
}

std::vector<Adapter> adapters_from(const std::vector<AdapterFacts>& rows, std::optional<std::uint32_t> outward) {
    std::vector<Adapter> out;
    for (const AdapterFacts& f : rows) {
        if (link_local(f.address) || f.prefix < 0 || f.prefix > 32) continue;
        Adapter a{f.name, adapter_kind(f), f.address, f.prefix, f.gateway, f.route_metric, f.neighbours,
                  outward && *outward == f.address};
        auto same = std::find_if(out.begin(), out.end(), [&](const Adapter& x) { return x.name == f.name; });
        if (same == out.end()) out.push_back(std::move(a));
        else if (a.outward && !same->outward) *same = std::move(a);
    }
    return out;
}

bool is_private_ipv4(std::uint32_t a) {
    return (a >> 24) == 10 || (a >> 20) == (172u << 4 | 1u) || (a >> 16) == (192u << 8 | 168u);
}

std::optional<std::size_t> choose_adapter(const std::vector<Adapter>& adapters) {
    std::optional<std::size_t> outward;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        if (adapters[i].outward) {
            outward = i;
            break;
        }
    }
    if (outward && physical(adapters[*outward])) return outward;

    std::vector<std::size_t> home, virtual_links;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        if (physical(adapters[i]) && is_private_ipv4(adapters[i].address)) home.push_back(i);
        if (adapters[i].kind == AdapterKind::virtual_adapter) virtual_links.push_back(i);
    }
    if (const auto routed = lowest_route(adapters, home)) return routed;
    std::optional<std::size_t> busiest;
    for (const std::size_t i : home) {
        if (adapters[i].neighbours > 0 && (!busiest || adapters[i].neighbours > adapters[*busiest].neighbours)) {
            busiest = i;
        }
    }
    if (busiest) return busiest;
    if (!home.empty()) return home.front();
    if (const auto routed = lowest_route(adapters, virtual_links)) return routed;
    return outward;
}

std::string_view kind_label(AdapterKind kind) {
    switch (kind) {
    case AdapterKind::ethernet: return "Ethernet";
    case AdapterKind::wifi: return "Wi-Fi";
    case AdapterKind::vpn: return "VPN";
    case AdapterKind::virtual_adapter: return "Virtual";
    }
    return "Ethernet";
}

std::string_view kind_key(AdapterKind kind) {
    switch (kind) {
    case AdapterKind::ethernet: return "ethernet";
    case AdapterKind::wifi: return "wifi";
    case AdapterKind::vpn: return "vpn";
    case AdapterKind::virtual_adapter: return "virtual";
    }
    return "ethernet";
}

}  // namespace zemvo::discovery
