#include "discovery/arp_table.hpp"

#include "support/test_data.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::area;

using zemvo::test_support::test_data;
using Rows = std::vector<ArpRow>;
using enum platform::NeighbourState;

TEST(ParseArpTable, ReadsWindowsArpOutputForOneSubnet) {
    const std::string output = test_data("windows/arp-a.txt");
    EXPECT_EQ(parse_arp_table(output, area("192.168.1.0/24")), (Rows{
                                                          {"192.168.1.1", "a4:91:b1:0c:22:10"},
                                                          {"192.168.1.10", "b8:27:eb:3c:4d:02"},
                                                          {"192.168.1.42", "da:a1:19:5e:00:64"},
                                                          {"192.168.1.100", "24:0a:c4:11:22:0a"},
                                                      }));
    // The second interface's block holds only broadcast and multicast rows.
    EXPECT_EQ(parse_arp_table(output, area("172.25.127.0/24")), Rows{});
}

TEST(ParseArpTable, ReadsLinuxNeighbourOutputCapturedOnTheTestNetwork) {
    // Rows without a hardware address (FAILED, INCOMPLETE) give nothing; the
    // other interface's permanent neighbour is outside the subnet.
    const std::string output = test_data("linux/ip-neigh.txt");
    // Each row keeps its state word: STALE and DELAY are doubted.
    EXPECT_EQ(parse_arp_table(output, area("192.0.2.0/24")), (Rows{
                                                       {"192.0.2.200", "00:11:32:00:02:00", doubted},
                                                       {"192.0.2.17", "02:5e:10:00:00:17", doubted},
                                                       {"192.0.2.5", "00:1b:a9:00:00:05", doubted},
                                                       {"192.0.2.150", "00:09:df:00:01:50", doubted},
                                                       {"192.0.2.37", "dc:a6:32:00:00:37", doubted},
                                                       {"192.0.2.100", "da:a1:19:00:11:22", doubted},
                                                       {"192.0.2.254", "3c:52:82:00:00:fe", doubted},
                                                       {"192.0.2.10", "24:0a:c4:00:11:22", doubted},
                                                       {"192.0.2.1", "3c:52:82:00:00:01", doubted},
                                                       {"192.0.2.42", "2c:cf:67:00:00:42", reachable},
                                                       {"192.0.2.64", "a4:cf:12:00:00:64", doubted},
                                                       {"192.0.2.2", "b8:27:eb:12:34:56", doubted},
                                                   }));
    EXPECT_EQ(parse_arp_table(output, area("198.51.100.0/24")), (Rows{{"198.51.100.9", "b8:27:eb:99:99:99", fixed}}));
}

TEST(ParseArpTable, KeepsOnlyUsableRowsOfTheSubnet) {
    struct Case {
        const char* what;
        const char* output;
        Rows rows;
    };
    const Case cases[] = {
        {"single-digit groups are padded", "  192.168.1.7    a-b-c-d-e-f    dynamic", {{"192.168.1.7", "0a:0b:0c:0d:0e:0f"}}},
        {"broadcast address and hardware address", "  192.168.1.255  ff-ff-ff-ff-ff-ff  static", {}},
        {"broadcast hardware address on a host address", "  192.168.1.9  ff-ff-ff-ff-ff-ff  static", {}},
        {"network address", "  192.168.1.0  00-11-22-33-44-55  dynamic", {}},
        {"multicast", "  224.0.0.22  01-00-5e-00-00-16  static", {}},
        {"multicast hardware address inside the prefix", "  192.168.1.8  01-00-5e-00-00-08  static", {}},
        {"IPv6 multicast hardware address", "192.168.1.11 dev eth0 lladdr 33:33:00:00:00:01 STALE", {}},
        {"bridge protocol group address", "192.168.1.12 dev eth0 lladdr 01:80:c2:00:00:00 REACHABLE", {}},
        {"any group address (first byte odd)", "192.168.1.13 dev eth0 lladdr 03:00:00:00:00:01 REACHABLE", {}},
        {"upper-case group address", "  192.168.1.14  0B-00-00-00-00-01  dynamic", {}},
        {"all-zero hardware address", "192.168.1.15 dev eth0 lladdr 00:00:00:00:00:00 REACHABLE", {}},
        {"a private address is one device", "192.168.1.16 dev eth0 lladdr 02:00:00:00:00:01 REACHABLE",
         {{"192.168.1.16", "02:00:00:00:00:01", reachable}}},
        {"state words",
         "192.168.1.50 dev eth0 lladdr 00:11:22:33:44:50 STALE\n192.168.1.51 dev eth0 lladdr 00:11:22:33:44:51 "
         "DELAY\n192.168.1.52 dev eth0 lladdr 00:11:22:33:44:52 PROBE\n192.168.1.53 dev eth0 lladdr "
         "00:11:22:33:44:53 router REACHABLE\n192.168.1.54 dev eth0 lladdr 00:11:22:33:44:54 PERMANENT",
         {{"192.168.1.50", "00:11:22:33:44:50", doubted},
          {"192.168.1.51", "00:11:22:33:44:51", doubted},
          {"192.168.1.52", "00:11:22:33:44:52", doubted},
          {"192.168.1.53", "00:11:22:33:44:53", reachable},
          {"192.168.1.54", "00:11:22:33:44:54", fixed}}},
        {"arp -a says static, or nothing about the state",
         "  192.168.1.60  00-11-22-33-44-60  static\n  192.168.1.61  00-11-22-33-44-61  dynamic",
         {{"192.168.1.60", "00:11:22:33:44:60", fixed}, {"192.168.1.61", "00:11:22:33:44:61", unknown}}},
        {"the trailing dot keeps a longer third octet out", "  192.168.10.5  00-11-22-33-44-55  dynamic", {}},
        {"first line of a repeated address wins",
         "  192.168.1.20  00-11-22-33-44-55  dynamic\n  192.168.1.20  66-77-88-99-aa-bb  dynamic",
         {{"192.168.1.20", "00:11:22:33:44:55"}}},
        {"a second address-shaped token is no hardware address", "192.168.1.30 192.168.1.31 00-11-22-33-44-55",
         {{"192.168.1.30", "00:11:22:33:44:55"}}},
        {"an address with a leading zero is not an address", "192.168.1.030 00-11-22-33-44-55", {}},
        {"net-tools form with parentheses", "? (192.168.1.40) at 3c:71:bf:aa:bb:cc [ether] on wlan0",
         {{"192.168.1.40", "3c:71:bf:aa:bb:cc"}}},
        {"interface line has no hardware address", "Interface: 192.168.1.23 --- 0x7", {}},
        {"empty output", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_arp_table(c.output, area("192.168.1.0/24")), c.rows);
    }
}

TEST(NormaliseMac, GivesSixLowerCaseTwoDigitGroupsOrNothing) {
    struct Case {
        const char* token;
        std::optional<std::string> mac;
    };
    const Case cases[] = {
        {"a4-CF-12-0B-3C-5D", "a4:cf:12:0b:3c:5d"},
        {"[a:b:c:d:e:f]", "0a:0b:0c:0d:0e:0f"},
        {"B8:27:EB:12:34:56", "b8:27:eb:12:34:56"},
        {"aabb.ccdd.eeff", std::nullopt},
        {"0xb", std::nullopt},
        {"---", std::nullopt},
        {"dynamic", std::nullopt},
        {"lladdr", std::nullopt},
        {"REACHABLE", std::nullopt},
        {"FAILED", std::nullopt},
        {"00:11:22:33:44", std::nullopt},
        {"00:11:22:33:44:55:66", std::nullopt},
        {"001:11:22:33:44:55", std::nullopt},
        {"00:11::33:44:55", std::nullopt},
        {"00-11:22-33-44-55", std::nullopt},
        {"0g:11:22:33:44:55", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(normalise_mac(c.token), c.mac);
    }
}

TEST(ParseArpTable, KeepsRowsByMembershipOfTheScannedBlock) {
    const std::string output =
        "192.168.0.255 dev wlp2s0 lladdr 3c:52:82:00:00:ff REACHABLE\n"
        "192.168.1.0 dev wlp2s0 lladdr 3c:52:82:00:01:00 STALE\n"
        "192.168.0.0 dev wlp2s0 lladdr 3c:52:82:00:00:00 REACHABLE\n"
        "192.168.1.255 dev wlp2s0 lladdr 3c:52:82:00:01:ff REACHABLE\n"
        "192.168.2.7 dev wlp2s0 lladdr 3c:52:82:00:02:07 REACHABLE\n"
        "10.0.4.0 dev eth0 lladdr 00:11:32:00:04:00 REACHABLE\n"
        "10.0.8.1 dev eth0 lladdr 00:11:32:00:08:01 REACHABLE\n";
    struct Case {
        const char* network;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        // A /23: its inner .255 and .0 are devices, its own edges are not.
        {"192.168.0.0/23", {"192.168.0.255", "192.168.1.0"}},
        {"192.168.0.0/24", {}},
        {"192.168.2.0/24", {"192.168.2.7"}},
        // The /22 swept out of a /16: 10.0.4.0 is a device of the /16.
        {"10.0.5.0/16", {"10.0.4.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        std::vector<std::string> kept;
        for (const auto& row : parse_arp_table(output, area(c.network))) kept.push_back(row.address);
        EXPECT_EQ(kept, c.kept);
    }
}

}  // namespace
}  // namespace zemvo::discovery
