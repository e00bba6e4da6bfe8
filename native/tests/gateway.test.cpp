#include "discovery/gateway.hpp"

#include "support/test_data.hpp"

#include <gtest/gtest.h>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::test_data;

struct Case {
    const char* what;
    std::string output;
    std::string gateway;
};

TEST(ParseRoutePrint, ChoosesTheGatewayOfTheLowestMetric) {
    const Case cases[] = {
        {"wired and wireless, lower metric listed second, persistent route ignored",
         test_data("windows/route-print-two-defaults.txt"), "192.168.0.1"},
        {"equal metrics: the first listed", "0.0.0.0 0.0.0.0 10.0.0.1 10.0.0.5 25\n0.0.0.0 0.0.0.0 10.0.0.2 10.0.0.5 25\n",
         "10.0.0.1"},
        {"a metric that is no number loses to any number",
         "0.0.0.0 0.0.0.0 10.0.0.1 10.0.0.5 abc\n0.0.0.0 0.0.0.0 10.0.0.2 10.0.0.5 4294967294\n", "10.0.0.2"},
        {"a metric beyond 32 bits ranks with the non-numbers, so the first of them wins",
         "0.0.0.0 0.0.0.0 10.0.0.1 10.0.0.5 4294967296\n0.0.0.0 0.0.0.0 10.0.0.2 10.0.0.5 x\n", "10.0.0.1"},
        {"a leading plus is a number", "0.0.0.0 0.0.0.0 10.0.0.1 10.0.0.5 30\n0.0.0.0 0.0.0.0 10.0.0.2 10.0.0.5 +7\n",
         "10.0.0.2"},
        {"On-link gateways never count", "0.0.0.0 0.0.0.0 On-link 10.0.0.5 1\n0.0.0.0 0.0.0.0 10.0.0.9 10.0.0.5 50\n",
         "10.0.0.9"},
        {"a gateway outside the local /24 is reported as printed",
         "          0.0.0.0          0.0.0.0        10.8.0.1      192.168.1.23     5\r\n", "10.8.0.1"},
        {"the persistent-routes form alone gives nothing", "0.0.0.0 0.0.0.0 192.168.1.1 Default\n", ""},
        {"other destinations never count", "10.0.0.0 255.0.0.0 10.0.0.1 10.0.0.5 1\n", ""},
        {"empty output", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_route_print(c.output), c.gateway);
        EXPECT_EQ(parse_default_gateway(c.output, platform::RouteListing::route_print), c.gateway);
    }
}

TEST(ParseIpRoute, ChoosesTheGatewayOfTheLowestMetric) {
    const Case cases[] = {
        {"captured on the test network: metric 100 and 600", test_data("linux/ip-route-default.txt"), "192.0.2.1"},
        {"lower metric listed second",
         "default via 192.168.1.1 dev eth0 proto dhcp src 192.168.1.23 metric 600 \n"
         "default via 192.168.0.1 dev wlan0 proto dhcp src 192.168.0.57 metric 100 \n",
         "192.168.0.1"},
        {"no metric means 0", "default via 10.0.0.1 dev eth0 metric 5\ndefault via 10.0.0.2 dev eth1\n", "10.0.0.2"},
        {"equal metrics: the first listed", "default via 10.0.0.1 dev eth0\ndefault via 10.0.0.2 dev eth1\n",
         "10.0.0.1"},
        {"a route without a gateway never counts",
         "default dev wg0 scope link metric 1\ndefault via 192.168.1.1 dev eth0 metric 100\n", "192.168.1.1"},
        {"an IPv6 next hop never counts", "default via inet6 fe80::1 dev eth0 metric 1\n", ""},
        {"other routes never count", "unreachable default metric 4278198272\n192.168.1.0/24 via 10.0.0.1 dev eth0\n", ""},
        {"empty output", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_ip_route(c.output), c.gateway);
        EXPECT_EQ(parse_default_gateway(c.output, platform::RouteListing::ip_route), c.gateway);
    }
}

}  // namespace
}  // namespace zemvo::discovery
