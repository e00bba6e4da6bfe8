// The kernel's route and neighbour listings, captured on the test network's
// scanning host with a tun default route and a docker-like bridge beside its
// LAN.
#include "platform/posix/proc_net.hpp"

#include "support/test_data.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform::posix {
namespace {

using zemvo::test_support::test_data;

TEST(ProcNetRoute, DefaultRoutesInListingOrderWithGatewayAndMetric) {
    const std::vector<ProcDefaultRoute> expected{
        {"tun0", 0, 50},             // `default dev tun0`: no gateway
        {"eth0", 0xc0000201u, 100},  // 010200C0: 192.0.2.1 in network order
    };
    EXPECT_EQ(parse_proc_routes(test_data("linux/proc-net-route.txt")), expected);
}

TEST(ProcNetRoute, LinesThatAreNoUpDefaultRouteGiveNothing) {
    struct Case {
        const char* what;
        const char* listing;
        std::size_t routes;
    };
    const Case cases[] = {
        {"the title line alone", "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\n", 0},
        {"a route that is down", "eth0\t00000000\t010200C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n", 0},
        {"a default destination with a mask (0.0.0.0/1)", "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000080\n", 0},
        {"a metric that is no number", "eth0\t00000000\t010200C0\t0003\t0\t0\tx\t00000000\n", 0},
        {"too few columns", "eth0\t00000000\t010200C0\t0003\n", 0},
        {"no final line feed", "eth0\t00000000\t010200C0\t0003\t0\t0\t7\t00000000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_proc_routes(c.listing).size(), c.routes);
    }
}

TEST(ProcNetArp, CountsResolvedRowsPerInterface) {
    EXPECT_EQ(parse_proc_arp(test_data("linux/proc-net-arp.txt")), (std::map<std::string, std::size_t>{{"eth0", 1}}));
    const std::string listing =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.1      0x1         0x2         a4:91:b1:0c:22:10     *        wlp2s0\n"
        "192.168.1.77     0x1         0x0         00:00:00:00:00:00     *        wlp2s0\n"
        "192.168.1.10     0x1         0x2         b8:27:eb:3c:4d:02     *        wlp2s0\n"
        "172.17.0.2       0x1         0x2         02:42:ac:11:00:02     *        docker0\n";
    EXPECT_EQ(parse_proc_arp(listing), (std::map<std::string, std::size_t>{{"docker0", 1}, {"wlp2s0", 2}}));
}

}  // namespace
}  // namespace zemvo::platform::posix
