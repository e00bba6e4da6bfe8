#include "discovery/neighbours.hpp"
#include "discovery/route_table.hpp"

#include "support/test_data.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::area;

using platform::DefaultRoute;
using platform::NeighbourEntry;

// The table of the Windows sample (arp -a), as the system's interface gives
// it: one list for all interfaces, hardware addresses in its own spelling.
const std::vector<NeighbourEntry> sample_table{
    {"192.168.1.1", "a4:91:b1:0c:22:10"},     {"192.168.1.10", "b8:27:eb:3c:4d:02"},
    {"192.168.1.42", "da:a1:19:5e:00:64"},    {"192.168.1.100", "24:0a:c4:11:22:0a"},
    {"192.168.1.255", "ff:ff:ff:ff:ff:ff"},   {"224.0.0.22", "01:00:5e:00:00:16"},
    {"239.255.255.250", "01:00:5e:7f:ff:fa"}, {"255.255.255.255", "ff:ff:ff:ff:ff:ff"},
    {"172.25.127.255", "ff:ff:ff:ff:ff:ff"},
};

TEST(SelectNeighbours, KeepsWhatTheConsoleListingOfTheSameTableKeeps) {
    EXPECT_EQ(select_neighbours(sample_table, area("192.168.1.0/24")),
              parse_arp_table(test_support::test_data("windows/arp-a.txt"), area("192.168.1.0/24")));
    EXPECT_EQ(select_neighbours(sample_table, area("192.168.1.0/24")).size(), 4u);
}

TEST(SelectNeighbours, AppliesTheListingsRulesToEachEntry) {
    struct Case {
        const char* what;
        std::vector<NeighbourEntry> entries;
        std::vector<ArpRow> rows;
    };
    const Case cases[] = {
        {"another subnet", {{"192.168.10.5", "b8:27:eb:00:00:01"}}, {}},
        {"network and broadcast addresses", {{"192.168.1.0", "b8:27:eb:00:00:01"}, {"192.168.1.255", "b8:27:eb:00:00:02"}}, {}},
        {"broadcast and multicast hardware", {{"192.168.1.7", "ff:ff:ff:ff:ff:ff"}, {"192.168.1.8", "01:00:5e:00:00:16"}}, {}},
        {"a repeated address: the first", {{"192.168.1.9", "B8-27-EB-00-00-09"}, {"192.168.1.9", "b8:27:eb:00:00:99"}},
         {{"192.168.1.9", "b8:27:eb:00:00:09"}}},
        {"an address that is not one", {{"192.168.1.x", "b8:27:eb:00:00:01"}}, {}},
        {"each state as the system gave it",
         {{"192.168.1.2", "b8:27:eb:00:00:02", platform::NeighbourState::reachable},
          {"192.168.1.3", "b8:27:eb:00:00:03", platform::NeighbourState::doubted},
          {"192.168.1.4", "b8:27:eb:00:00:04", platform::NeighbourState::fixed},
          {"192.168.1.5", "b8:27:eb:00:00:05", platform::NeighbourState::unknown}},
         {{"192.168.1.2", "b8:27:eb:00:00:02", platform::NeighbourState::reachable},
          {"192.168.1.3", "b8:27:eb:00:00:03", platform::NeighbourState::doubted},
          {"192.168.1.4", "b8:27:eb:00:00:04", platform::NeighbourState::fixed},
          {"192.168.1.5", "b8:27:eb:00:00:05", platform::NeighbourState::unknown}}},
    };
    for (const auto& c : cases) EXPECT_EQ(select_neighbours(c.entries, area("192.168.1.0/24")), c.rows) << c.what;
}

TEST(BestDefaultGateway, TakesTheLowestMetricAndTheFirstOfATie) {
    struct Case {
        const char* what;
        std::vector<DefaultRoute> routes;
        std::string gateway;
    };
    const Case cases[] = {
        // The sample's two routes: 25 + interface 10 beats 35 + interface 10.
        {"lower metric listed second", {{"192.168.1.1", 45}, {"192.168.0.1", 35}}, "192.168.0.1"},
        {"a tie", {{"10.0.0.1", 25}, {"10.0.0.2", 25}}, "10.0.0.1"},
        {"a metric beyond 32 bits still ranks", {{"10.0.0.1", 4294967296ull}, {"10.0.0.2", 4294967295ull}}, "10.0.0.2"},
        {"a gateway that is no IPv4 address", {{"", 1}, {"10.0.0.3", 9}}, "10.0.0.3"},
        {"none", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(best_default_gateway(c.routes), c.gateway) << c.what;
}

}  // namespace
}  // namespace zemvo::discovery
