#pragma once
// Which adapter's network the user means: the adapter toward the outside,
// unless that is a tunnel or a virtual adapter, in which case the physical
// Ethernet or Wi-Fi adapter on a private network. Pure: the rows come from
// platform::read_adapters, on either system.
#include "platform/adapters.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemvo::discovery {

enum class AdapterKind { ethernet, wifi, vpn, virtual_adapter };

struct Adapter {
    std::string name;
    AdapterKind kind = AdapterKind::ethernet;
    std::uint32_t address = 0;
    int prefix = 24;
    std::string gateway;
    std::optional<std::uint64_t> route_metric;
    std::size_t neighbours = 0;
    bool outward = false;  // holds the address the system sends toward the outside from

    bool operator==(const Adapter&) const = default;
};

// What the system's own words say an adapter is. Linux: point-to-point, a
// link without Ethernet framing or without a hardware address, and tun/tap
// devices are tunnels; a bridge, veth or other software link is virtual
// unless a physical device stands below it. Windows: tunnel and PPP
// interface types and the known tunnel drivers (WireGuard, Wintun, OpenVPN's
// TAP) are tunnels; Hyper-V's vEthernet, VirtualBox, VMware and other
// proprietary virtual interfaces are virtual.
AdapterKind adapter_kind(const platform::AdapterFacts& facts);

// One adapter per name, in the system's order; of an adapter with several
// addresses the one toward the outside (`outward`, when known), else its
// first. Link-local addresses (169.254.0.0/16) are left out: nothing to scan.
std::vector<Adapter> adapters_from(const std::vector<platform::AdapterFacts>& rows,
                                   std::optional<std::uint32_t> outward);

// 10/8, 172.16/12, 192.168/16.
bool is_private_ipv4(std::uint32_t address);

// The automatic choice: the outward adapter when it is Ethernet or Wi-Fi;
// else the physical Ethernet or Wi-Fi adapter on a private address, the one
// with a default route of its own first (lowest metric, then the first
// listed), then the one with most neighbours, then the first; else a virtual
// (not tunnel) adapter with a default route of its own, as a container's or
// a virtual switch's link to the home network is; else the outward adapter
// whatever it is. Nothing only when there is no adapter at all to take.
std::optional<std::size_t> choose_adapter(const std::vector<Adapter>& adapters);

// What a person calls it: "Ethernet", "Wi-Fi", "VPN", "Virtual".
std::string_view kind_label(AdapterKind kind);
// The same as a key: "ethernet", "wifi", "vpn", "virtual".
std::string_view kind_key(AdapterKind kind);

}  // namespace zemvo::discovery
