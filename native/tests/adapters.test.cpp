// The choice of the network to scan, on adapters as the two systems describe
// them: Linux through its interface flags and /sys/class/net, Windows through
// GetAdaptersAddresses' IfType and driver description.
#include "discovery/adapters.hpp"

#include "discovery/block.hpp"
#include "discovery/networks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemvo::discovery {
namespace {

using platform::AdapterFacts;
using platform::AdapterSystem;

std::uint32_t ip(const char* text) { return *ipv4_number(text); }

// Linux rows: what getifaddrs, /sys/class/net/NAME and /proc/net/route say.
AdapterFacts wifi_laptop(const char* name = "wlp2s0", const char* address = "192.168.1.23", int prefix = 24) {
    AdapterFacts f;
    f.name = name;
    f.address = ip(address);
    f.prefix = prefix;
    f.gateway = "192.168.1.1";
    f.route_metric = 600;  // NetworkManager's for Wi-Fi
    f.neighbours = 6;
    f.hardware_address = true;
    f.wireless = true;  // phy80211
    f.device = true;    // the PCI card
    return f;
}

AdapterFacts wired(const char* name, const char* address, std::optional<std::uint64_t> metric) {
    AdapterFacts f;
    f.name = name;
    f.address = ip(address);
    f.prefix = 24;
    if (metric) {
        f.gateway = "192.168.1.1";
        f.route_metric = metric;
    }
    f.hardware_address = true;
    f.device = true;
    return f;
}

// wg-quick's full tunnel: POINTOPOINT, NOARP, link type none (65534), no
// hardware address; its default route lives in a table of its own.
AdapterFacts wireguard() {
    AdapterFacts f;
    f.name = "wg0";
    f.address = ip("10.13.13.2");
    f.prefix = 32;
    f.point_to_point = true;
    f.link_type = 65534;
    return f;
}

// Docker's bridge: an Ethernet-framed software link with no port that has a
// bus device behind it.
AdapterFacts docker_bridge() {
    AdapterFacts f;
    f.name = "docker0";
    f.address = ip("172.17.0.1");
    f.prefix = 16;
    f.hardware_address = true;
    f.bridge = true;
    return f;
}

// The test network's scanning host: a veth with its own default route.
AdapterFacts veth(const char* name, const char* address) {
    AdapterFacts f = wired(name, address, 100);
    f.device = false;
    f.gateway = "192.0.2.1";
    return f;
}

AdapterFacts tun(const char* address, int prefix) {
    AdapterFacts f;
    f.name = "tun0";
    f.address = ip(address);
    f.prefix = prefix;
    f.point_to_point = true;
    f.link_type = 65534;
    f.tun = true;
    f.route_metric = 50;  // `default dev tun0`: no gateway
    return f;
}

// Windows rows: FriendlyName, Description, IfType, the unicast entry's prefix.
AdapterFacts windows(const char* name, const char* description, unsigned if_type, const char* address, int prefix,
                     const char* gateway = "", std::uint64_t metric = 0) {
    AdapterFacts f;
    f.system = AdapterSystem::windows;
    f.name = name;
    f.description = description;
    f.if_type = if_type;
    f.address = ip(address);
    f.prefix = prefix;
    f.gateway = gateway;
    if (*gateway) f.route_metric = metric;
    f.hardware_address = true;
    return f;
}

const AdapterFacts hyper_v = windows("vEthernet (Default Switch)", "Hyper-V Virtual Ethernet Adapter", 6, "172.22.80.1", 20);
const AdapterFacts virtualbox =
    windows("Ethernet 2", "VirtualBox Host-Only Ethernet Adapter", 6, "192.168.56.1", 24);
const AdapterFacts openvpn_tap = windows("OpenVPN TAP-Windows6", "TAP-Windows Adapter V9", 6, "10.8.0.6", 24);
const AdapterFacts windows_wifi =
    windows("Wi-Fi", "Intel(R) Wi-Fi 6 AX201 160MHz", 71, "192.168.1.23", 24, "192.168.1.1", 35);
const AdapterFacts wireguard_windows = windows("wg0", "WireGuard Tunnel", 53, "10.13.13.2", 32);
const AdapterFacts realtek =
    windows("Ethernet", "Realtek PCIe GbE Family Controller", 6, "192.168.0.15", 24, "192.168.0.1", 25);
const AdapterFacts vmware = windows("VMware Network Adapter VMnet8", "VMware Virtual Ethernet Adapter for VMnet8", 6,
                                    "192.168.153.1", 24);
const AdapterFacts wintun = windows("ProtonVPN", "Wintun Userspace Tunnel", 53, "10.2.0.2", 32);
const AdapterFacts ppp = windows("Work VPN", "WAN Miniport (IKEv2)", 23, "172.31.4.9", 32);

TEST(AdapterKind, FromTheSystemsOwnWords) {
    struct Case {
        const char* what;
        AdapterFacts facts;
        AdapterKind kind;
    };
    AdapterFacts bridge_with_port = docker_bridge();
    bridge_with_port.name = "br0";
    bridge_with_port.physical_below = true;  // brif/enp3s0/device
    AdapterFacts ppp_linux = wireguard();
    ppp_linux.name = "ppp0";
    ppp_linux.link_type = 512;
    AdapterFacts tap = wired("tap0", "10.8.0.6", std::nullopt);
    tap.device = false;
    tap.tun = true;
    AdapterFacts vboxnet = wired("vboxnet0", "192.168.56.1", std::nullopt);
    vboxnet.device = false;
    AdapterFacts vlan = wired("enp3s0.10", "192.168.10.2", std::nullopt);
    vlan.device = false;
    vlan.physical_below = true;  // lower_enp3s0/device
    const Case cases[] = {
        {"Wi-Fi card", wifi_laptop(), AdapterKind::wifi},
        {"wired card", wired("enp3s0", "192.168.1.10", 100), AdapterKind::ethernet},
        {"WireGuard", wireguard(), AdapterKind::vpn},
        {"tun", tun("10.8.0.2", 30), AdapterKind::vpn},
        {"tap (tun_flags)", tap, AdapterKind::vpn},
        {"PPP", ppp_linux, AdapterKind::vpn},
        {"docker0", docker_bridge(), AdapterKind::virtual_adapter},
        {"VirtualBox host-only (no bus device)", vboxnet, AdapterKind::virtual_adapter},
        {"veth", veth("eth0", "192.0.2.23"), AdapterKind::virtual_adapter},
        {"a bridge over a wired card", bridge_with_port, AdapterKind::ethernet},
        {"a VLAN on a wired card", vlan, AdapterKind::ethernet},
        {"Hyper-V Default Switch", hyper_v, AdapterKind::virtual_adapter},
        {"VirtualBox host-only", virtualbox, AdapterKind::virtual_adapter},
        {"VMware VMnet8", vmware, AdapterKind::virtual_adapter},
        {"OpenVPN TAP", openvpn_tap, AdapterKind::vpn},
        {"WireGuard on Windows (proprietary virtual)", wireguard_windows, AdapterKind::vpn},
        {"Wintun", wintun, AdapterKind::vpn},
        {"PPP on Windows", ppp, AdapterKind::vpn},
        {"Windows Wi-Fi", windows_wifi, AdapterKind::wifi},
        {"Windows Ethernet", realtek, AdapterKind::ethernet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(adapter_kind(c.facts), c.kind);
    }
}

TEST(ChooseAdapter, TheHomeNetworkRatherThanATunnelOrAVirtualAdapter) {
    struct Case {
        const char* what;
        std::vector<AdapterFacts> rows;
        const char* outward;  // the source address toward the outside, or ""
        const char* chosen;   // the adapter's name, or "" for none
    };
    AdapterFacts quiet_wifi = wifi_laptop();
    quiet_wifi.gateway.clear();
    quiet_wifi.route_metric.reset();
    quiet_wifi.neighbours = 0;
    AdapterFacts busy_wired = wired("enp3s0", "192.168.1.10", std::nullopt);
    busy_wired.neighbours = 9;
    AdapterFacts public_wired = wired("enp3s0", "203.0.113.5", 100);
    const Case cases[] = {
        {"Linux laptop, wg0 full tunnel", {wifi_laptop(), wireguard()}, "10.13.13.2", "wlp2s0"},
        {"docker0 plus Wi-Fi", {docker_bridge(), wifi_laptop()}, "192.168.1.23", "wlp2s0"},
        {"docker0 plus Wi-Fi behind a tunnel", {docker_bridge(), wireguard(), wifi_laptop()}, "10.13.13.2",
         "wlp2s0"},
        {"two physical adapters on one LAN: the outward one",
         {wifi_laptop(), wired("enp3s0", "192.168.1.10", 100)}, "192.168.1.10", "enp3s0"},
        {"two physical adapters on one LAN behind a tunnel: the lower metric",
         {wifi_laptop(), wireguard(), wired("enp3s0", "192.168.1.10", 100)}, "10.13.13.2", "enp3s0"},
        {"Windows: Hyper-V, VirtualBox, OpenVPN TAP and Wi-Fi",
         {hyper_v, virtualbox, openvpn_tap, windows_wifi}, "10.8.0.6", "Wi-Fi"},
        {"Windows: Hyper-V first in the list, Wi-Fi outward", {hyper_v, windows_wifi, virtualbox}, "192.168.1.23",
         "Wi-Fi"},
        {"Windows: WireGuard and Ethernet", {wireguard_windows, realtek}, "10.13.13.2", "Ethernet"},
        {"Windows: VMware and Wintun, no physical adapter", {vmware, wintun}, "10.2.0.2", "ProtonVPN"},
        {"no gateway on either physical adapter: the one with neighbours",
         {quiet_wifi, busy_wired, wireguard()}, "10.13.13.2", "enp3s0"},
        {"a physical adapter with nothing on it still beats the tunnel", {wireguard(), quiet_wifi}, "10.13.13.2",
         "wlp2s0"},
        {"the test network: a veth LAN beside a tun default route and a bridge",
         {veth("eth0", "192.0.2.23"), docker_bridge(), tun("10.8.0.2", 30)}, "10.8.0.2", "eth0"},
        {"a veth alone (a container) is taken as it is", {veth("eth0", "192.0.2.23")}, "192.0.2.23", "eth0"},
        {"an outward physical adapter on a public address is taken", {docker_bridge(), public_wired},
         "203.0.113.5", "enp3s0"},
        {"nothing toward the outside: the physical private one", {docker_bridge(), quiet_wifi}, "", "wlp2s0"},
        {"only a tunnel: today's rule, the outward adapter", {wireguard()}, "10.13.13.2", "wg0"},
        {"no adapter", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::uint32_t> outward;
        if (*c.outward) outward = ip(c.outward);
        const auto adapters = adapters_from(c.rows, outward);
        const auto chosen = choose_adapter(adapters);
        EXPECT_EQ(chosen ? adapters[*chosen].name : std::string(), c.chosen);
    }
}

TEST(AdaptersFrom, OneRowPerAdapterTheOutwardAddressFirstAndNoLinkLocal) {
    AdapterFacts second = wifi_laptop("wlp2s0", "192.168.7.9", 24);
    AdapterFacts apipa = windows("Ethernet 4", "Realtek USB GbE Family Controller", 6, "169.254.12.7", 16);
    const auto adapters = adapters_from({wifi_laptop(), second, apipa, wireguard()}, ip("192.168.7.9"));
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].name, "wlp2s0");
    EXPECT_EQ(ipv4_text(adapters[0].address), "192.168.7.9");
    EXPECT_TRUE(adapters[0].outward);
    EXPECT_EQ(adapters[1].name, "wg0");
    EXPECT_FALSE(adapters[1].outward);
    // Without an outward address the first of each stays.
    EXPECT_EQ(ipv4_text(adapters_from({wifi_laptop(), second}, std::nullopt)[0].address), "192.168.1.23");
}

TEST(ListNetworks, EveryAdapterLabelledWithItsRealPrefixAndTheAutomaticChoiceMarked) {
    AdapterFacts wide = wifi_laptop("wlp2s0", "10.0.5.7", 16);
    const auto networks = networks_of(adapters_from({docker_bridge(), wide, wireguard()}, ip("10.13.13.2")),
                                      ip("10.13.13.2"));
    const Json expected = Json::parse(R"([
        {"name": "docker0", "label": "Virtual", "address": "172.17.0.1", "prefix": 16, "gateway": "",
         "kind": "virtual", "chosen": false},
        {"name": "wlp2s0", "label": "Wi-Fi", "address": "10.0.5.7", "prefix": 16, "gateway": "192.168.1.1",
         "kind": "wifi", "chosen": true},
        {"name": "wg0", "label": "VPN", "address": "10.13.13.2", "prefix": 32, "gateway": "", "kind": "vpn",
         "chosen": false}
    ])");
    EXPECT_EQ(networks_json(networks), expected);
}

TEST(ScanTarget, TheChosenOrNamedAdaptersAreaAndWhoNamesItsGateway) {
    const auto networks = networks_of(
        adapters_from({docker_bridge(), wifi_laptop("wlp2s0", "10.0.5.7", 16), wireguard()}, ip("10.13.13.2")),
        ip("10.13.13.2"));
    struct Case {
        const char* adapter;
        const char* local_ip;  // "" for a failure
        const char* scanned;
        bool outward;
        const char* gateway_or_error;
    };
    const Case cases[] = {
        {"", "10.0.5.7", "10.0.4.0/22", false, "192.168.1.1"},
        {"wlp2s0", "10.0.5.7", "10.0.4.0/22", false, "192.168.1.1"},
        {"wg0", "10.13.13.2", "10.13.13.2/32", true, ""},
        {"docker0", "172.17.0.1", "172.17.0.0/22", false, ""},
        {"eth9", "", "", false, "That network adapter is not connected any more. Choose another in Settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adapter);
        const auto target = scan_target(networks, c.adapter);
        if (!*c.local_ip) {
            ASSERT_FALSE(target);
            EXPECT_EQ(target.error(), c.gateway_or_error);
            continue;
        }
        ASSERT_TRUE(target);
        EXPECT_EQ(target->local_ip, c.local_ip);
        EXPECT_EQ(target->area.scanned.cidr(), c.scanned);
        EXPECT_EQ(target->outward, c.outward);
        EXPECT_EQ(target->gateway, c.gateway_or_error);
    }
}

TEST(ScanTarget, WithoutAdapterRowsTheSlash24AroundTheOutwardAddressElseNoAddress) {
    const auto fallback = scan_target(networks_of({}, ip("192.168.1.23")), "");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->area.scanned.cidr(), "192.168.1.0/24");
    EXPECT_TRUE(fallback->outward);
    const auto nothing = scan_target(networks_of({}, std::nullopt), "");
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error(), "Couldn't work out your local IP. Are you connected to a network?");
    EXPECT_EQ(scan_target(networks_of({}, ip("192.168.1.23")), "wlp2s0").error(),
              "That network adapter is not connected any more. Choose another in Settings.");
}

}  // namespace
}  // namespace zemvo::discovery
