#include "platform/windows/network_rows.hpp"

#include "discovery/neighbours.hpp"
#include "discovery/route_table.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemvo::platform::windows {
namespace {

SOCKADDR_INET ipv4(const char* text) {
    SOCKADDR_INET a{};
    a.Ipv4.sin_family = AF_INET;
    if (::inet_pton(AF_INET, text, &a.Ipv4.sin_addr) != 1) throw std::invalid_argument(text);
    return a;
}

SOCKADDR_INET ipv6(const char* text) {
    SOCKADDR_INET a{};
    a.Ipv6.sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, text, &a.Ipv6.sin6_addr) != 1) throw std::invalid_argument(text);
    return a;
}

// A neighbour row as GetIpNetTable2 fills it.
MIB_IPNET_ROW2 neighbour(SOCKADDR_INET address, std::vector<UCHAR> hw, NL_NEIGHBOR_STATE state,
                         NET_IFINDEX face = 7) {
    MIB_IPNET_ROW2 row{};
    row.Address = address;
    row.InterfaceIndex = face;
    std::copy(hw.begin(), hw.end(), row.PhysicalAddress);
    row.PhysicalAddressLength = static_cast<ULONG>(hw.size());
    row.State = state;
    return row;
}

const std::vector<UCHAR> pi_mac{0xb8, 0x27, 0xeb, 0x3c, 0x4d, 0x02};

TEST(WindowsNeighbourRows, KeepResolvedIPv4RowsInTheConsoleToolsSpelling) {
    struct Case {
        const char* what;
        MIB_IPNET_ROW2 row;
        std::optional<std::string> mac;  // the address is then the row's own
    };
    const Case cases[] = {
        {"reachable", neighbour(ipv4("192.168.1.10"), pi_mac, NlnsReachable), "b8:27:eb:3c:4d:02"},
        {"stale (arp -a lists it as dynamic)", neighbour(ipv4("192.168.1.10"), pi_mac, NlnsStale), "b8:27:eb:3c:4d:02"},
        {"delay", neighbour(ipv4("192.168.1.10"), pi_mac, NlnsDelay), "b8:27:eb:3c:4d:02"},
        {"probe", neighbour(ipv4("192.168.1.10"), pi_mac, NlnsProbe), "b8:27:eb:3c:4d:02"},
        {"permanent (static)", neighbour(ipv4("192.168.1.255"), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NlnsPermanent),
         "ff:ff:ff:ff:ff:ff"},
        {"upper half of the byte range", neighbour(ipv4("10.0.0.1"), {0xA4, 0x91, 0xB1, 0x0C, 0x22, 0x10}, NlnsReachable),
         "a4:91:b1:0c:22:10"},
        {"incomplete", neighbour(ipv4("192.168.1.77"), pi_mac, NlnsIncomplete), std::nullopt},
        {"unreachable", neighbour(ipv4("192.168.1.77"), pi_mac, NlnsUnreachable), std::nullopt},
        {"zero hardware address", neighbour(ipv4("192.168.1.77"), {0, 0, 0, 0, 0, 0}, NlnsReachable), std::nullopt},
        {"no hardware address (loopback interface)", neighbour(ipv4("127.0.0.1"), {}, NlnsPermanent, 1),
         std::nullopt},
        {"no hardware address, group on loopback", neighbour(ipv4("224.0.0.22"), {}, NlnsPermanent, 1),
         std::nullopt},
        {"eight-byte hardware address", neighbour(ipv4("192.168.1.10"), {1, 2, 3, 4, 5, 6, 7, 8}, NlnsReachable),
         std::nullopt},
        {"IPv6 row", neighbour(ipv6("fe80::ba27:ebff:fe3c:4d02"), pi_mac, NlnsReachable), std::nullopt},
        {"no family", neighbour(SOCKADDR_INET{}, pi_mac, NlnsReachable), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = neighbour_entry(c.row);
        ASSERT_EQ(entry.has_value(), c.mac.has_value());
        if (!entry) continue;
        char address[INET_ADDRSTRLEN];
        ASSERT_TRUE(::inet_ntop(AF_INET, &c.row.Address.Ipv4.sin_addr, address, sizeof address));
        EXPECT_EQ(entry->address, address);
        EXPECT_EQ(entry->mac, *c.mac);
    }
}

TEST(WindowsNeighbourRows, ATableGivesTheSameRowsAsArpAOnTheSameFacts) {
    // The facts of the arp -a sample (two interfaces), with what the console
    // tool leaves out or cannot show mixed in.
    const std::vector<MIB_IPNET_ROW2> table{
        neighbour(ipv4("192.168.1.1"), {0xa4, 0x91, 0xb1, 0x0c, 0x22, 0x10}, NlnsReachable),
        neighbour(ipv6("fe80::1"), {0xa4, 0x91, 0xb1, 0x0c, 0x22, 0x10}, NlnsReachable),
        neighbour(ipv4("192.168.1.10"), pi_mac, NlnsStale),
        neighbour(ipv4("192.168.1.42"), {0xda, 0xa1, 0x19, 0x5e, 0x00, 0x64}, NlnsDelay),
        neighbour(ipv4("192.168.1.66"), {0, 0, 0, 0, 0, 0}, NlnsIncomplete),
        neighbour(ipv4("192.168.1.100"), {0x24, 0x0a, 0xc4, 0x11, 0x22, 0x0a}, NlnsReachable),
        neighbour(ipv4("192.168.1.255"), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NlnsPermanent),
        neighbour(ipv4("224.0.0.22"), {0x01, 0x00, 0x5e, 0x00, 0x00, 0x16}, NlnsPermanent),
        neighbour(ipv4("172.25.127.255"), {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, NlnsPermanent, 0x1a),
        neighbour(ipv4("127.0.0.1"), {}, NlnsPermanent, 1),
    };
    const auto entries = neighbour_entries(table);
    std::vector<std::string> seen;
    for (const auto& e : entries) seen.push_back(e.address + " " + e.mac);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "192.168.1.1 a4:91:b1:0c:22:10",
                        "192.168.1.10 b8:27:eb:3c:4d:02",
                        "192.168.1.42 da:a1:19:5e:00:64",
                        "192.168.1.100 24:0a:c4:11:22:0a",
                        "192.168.1.255 ff:ff:ff:ff:ff:ff",
                        "224.0.0.22 01:00:5e:00:00:16",
                        "172.25.127.255 ff:ff:ff:ff:ff:ff",
                    }));
    // The scan then keeps what the console listing's reader keeps.
    EXPECT_EQ(discovery::select_neighbours(entries, "192.168.1."),
              (std::vector<discovery::ArpRow>{{"192.168.1.1", "a4:91:b1:0c:22:10"},
                                              {"192.168.1.10", "b8:27:eb:3c:4d:02"},
                                              {"192.168.1.42", "da:a1:19:5e:00:64"},
                                              {"192.168.1.100", "24:0a:c4:11:22:0a"}}));
}

// A route row as GetIpForwardTable2 fills it.
MIB_IPFORWARD_ROW2 route(SOCKADDR_INET prefix, UINT8 length, SOCKADDR_INET next_hop, ULONG metric, NET_IFINDEX face) {
    MIB_IPFORWARD_ROW2 row{};
    row.DestinationPrefix.Prefix = prefix;
    row.DestinationPrefix.PrefixLength = length;
    row.NextHop = next_hop;
    row.Metric = metric;
    row.InterfaceIndex = face;
    return row;
}

MIB_IPFORWARD_ROW2 default_via(const char* gateway, ULONG metric, NET_IFINDEX face) {
    return route(ipv4("0.0.0.0"), 0, ipv4(gateway), metric, face);
}

// The sample machine: wired (7), wireless (12), loopback (1).
const InterfaceMetrics faces{{7, 25}, {12, 35}, {1, 75}};

TEST(WindowsRouteRows, KeepDefaultRoutesWithAGatewayRankedByRouteAndInterfaceMetric) {
    struct Case {
        const char* what;
        MIB_IPFORWARD_ROW2 row;
        std::optional<DefaultRoute> route;
    };
    const Case cases[] = {
        {"wired", default_via("192.168.0.1", 0, 7), DefaultRoute{"192.168.0.1", 25}},
        {"wireless", default_via("192.168.1.1", 10, 12), DefaultRoute{"192.168.1.1", 45}},
        {"interface not listed adds nothing", default_via("10.0.0.1", 5, 99), DefaultRoute{"10.0.0.1", 5}},
        {"largest route metric", default_via("10.0.0.1", 0xffffffffu, 12),
         DefaultRoute{"10.0.0.1", 0xffffffffull + 35}},
        {"on-link default names no device", default_via("0.0.0.0", 0, 7), std::nullopt},
        {"not the default prefix", route(ipv4("192.168.0.0"), 24, ipv4("192.168.0.1"), 0, 7), std::nullopt},
        {"a host route", route(ipv4("0.0.0.0"), 32, ipv4("192.168.0.1"), 0, 7), std::nullopt},
        {"loopback network", route(ipv4("127.0.0.0"), 8, ipv4("0.0.0.0"), 256, 1), std::nullopt},
        {"loopback host", route(ipv4("127.0.0.1"), 32, ipv4("0.0.0.0"), 256, 1), std::nullopt},
        {"IPv6 default", route(ipv6("::"), 0, ipv6("fe80::1"), 0, 7), std::nullopt},
        {"IPv4 default through an IPv6 next hop", route(ipv4("0.0.0.0"), 0, ipv6("fe80::1"), 0, 7), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = default_route(c.row, faces);
        ASSERT_EQ(got.has_value(), c.route.has_value());
        if (!got) continue;
        EXPECT_EQ(got->gateway, c.route->gateway);
        EXPECT_EQ(got->metric, c.route->metric);
    }
}

TEST(WindowsRouteRows, TheLowestSumWinsAmongSeveralDefaultRoutes) {
    struct Case {
        const char* what;
        std::vector<MIB_IPFORWARD_ROW2> table;
        std::string gateway;
    };
    const Case cases[] = {
        // As in the route print sample: wired 0+25, wireless 0+35, listed wireless first.
        {"interface metric decides", {default_via("192.168.1.1", 0, 12), default_via("192.168.0.1", 0, 7)},
         "192.168.0.1"},
        // The wireless route's own metric is lower, but not the sum: 0+35 against 20+25.
        {"route metric alone does not", {default_via("192.168.0.1", 20, 7), default_via("192.168.1.1", 0, 12)},
         "192.168.1.1"},
        {"a tie goes to the first listed", {default_via("192.168.1.1", 0, 12), default_via("192.168.0.1", 10, 7)},
         "192.168.1.1"},
        {"on-link and loopback rows never win",
         {route(ipv4("127.0.0.0"), 8, ipv4("0.0.0.0"), 0, 1), default_via("0.0.0.0", 0, 7),
          default_via("192.168.1.1", 100, 12)},
         "192.168.1.1"},
        {"no default route", {route(ipv4("127.0.0.0"), 8, ipv4("0.0.0.0"), 0, 1)}, ""},
        {"empty table", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(discovery::best_default_gateway(default_routes(c.table, faces)), c.gateway);
    }
}

}  // namespace
}  // namespace zemvo::platform::windows
