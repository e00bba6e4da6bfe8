#include "platform/windows/network_rows.hpp"

#include "discovery/neighbours.hpp"
#include "discovery/route_table.hpp"

#include "support/test_data.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zemvo::platform::windows {
namespace {

using zemvo::test_support::area;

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
    // The scan then keeps what the console listing's reader keeps, each row
    // with the state the system gave it.
    EXPECT_EQ(discovery::select_neighbours(entries, area("192.168.1.0/24")),
              (std::vector<discovery::ArpRow>{{"192.168.1.1", "a4:91:b1:0c:22:10", NeighbourState::reachable},
                                              {"192.168.1.10", "b8:27:eb:3c:4d:02", NeighbourState::doubted},
                                              {"192.168.1.42", "da:a1:19:5e:00:64", NeighbourState::doubted},
                                              {"192.168.1.100", "24:0a:c4:11:22:0a", NeighbourState::reachable}}));
}

TEST(WindowsNeighbourRows, TheTestNetworksTableReadsAsTheLinuxListingOfIt) {
    // The rows of linux/ip-neigh.txt, captured on the fake home network, as
    // GetIpNetTable2 holds the same facts: a row the Linux table doubts is
    // doubted here too, so both builds weigh every device alike.
    auto mac = [](unsigned a, unsigned b, unsigned c, unsigned d, unsigned e, unsigned f) {
        return std::vector<UCHAR>{UCHAR(a), UCHAR(b), UCHAR(c), UCHAR(d), UCHAR(e), UCHAR(f)};
    };
    const std::vector<MIB_IPNET_ROW2> table{
        neighbour(ipv4("192.0.2.200"), mac(0x00, 0x11, 0x32, 0x00, 0x02, 0x00), NlnsStale),
        neighbour(ipv4("192.0.2.17"), mac(0x02, 0x5e, 0x10, 0x00, 0x00, 0x17), NlnsStale),
        neighbour(ipv4("192.0.2.98"), mac(0, 0, 0, 0, 0, 0), NlnsUnreachable),
        neighbour(ipv4("192.0.2.5"), mac(0x00, 0x1b, 0xa9, 0x00, 0x00, 0x05), NlnsStale),
        neighbour(ipv4("192.0.2.99"), mac(0, 0, 0, 0, 0, 0), NlnsUnreachable),
        neighbour(ipv4("192.0.2.150"), mac(0x00, 0x09, 0xdf, 0x00, 0x01, 0x50), NlnsStale),
        neighbour(ipv4("192.0.2.37"), mac(0xdc, 0xa6, 0x32, 0x00, 0x00, 0x37), NlnsStale),
        neighbour(ipv4("192.0.2.91"), mac(0, 0, 0, 0, 0, 0), NlnsIncomplete),
        neighbour(ipv4("192.0.2.100"), mac(0xda, 0xa1, 0x19, 0x00, 0x11, 0x22), NlnsStale),
        neighbour(ipv4("192.0.2.254"), mac(0x3c, 0x52, 0x82, 0x00, 0x00, 0xfe), NlnsStale),
        neighbour(ipv4("192.0.2.92"), mac(0, 0, 0, 0, 0, 0), NlnsIncomplete),
        neighbour(ipv4("192.0.2.10"), mac(0x24, 0x0a, 0xc4, 0x00, 0x11, 0x22), NlnsStale),
        neighbour(ipv4("192.0.2.1"), mac(0x3c, 0x52, 0x82, 0x00, 0x00, 0x01), NlnsStale),
        neighbour(ipv4("192.0.2.42"), mac(0x2c, 0xcf, 0x67, 0x00, 0x00, 0x42), NlnsReachable),
        neighbour(ipv4("198.51.100.9"), mac(0xb8, 0x27, 0xeb, 0x99, 0x99, 0x99), NlnsPermanent, 9),
        neighbour(ipv4("192.0.2.93"), mac(0, 0, 0, 0, 0, 0), NlnsIncomplete),
        neighbour(ipv4("192.0.2.64"), mac(0xa4, 0xcf, 0x12, 0x00, 0x00, 0x64), NlnsStale),
        neighbour(ipv4("192.0.2.2"), mac(0xb8, 0x27, 0xeb, 0x12, 0x34, 0x56), NlnsDelay),
    };
    const auto entries = neighbour_entries(table);
    const std::string listing = test_support::test_data("linux/ip-neigh.txt");
    for (const char* network : {"192.0.2.0/24", "198.51.100.0/24"}) {
        SCOPED_TRACE(network);
        EXPECT_EQ(discovery::select_neighbours(entries, area(network)), discovery::parse_arp_table(listing, area(network)));
    }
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
