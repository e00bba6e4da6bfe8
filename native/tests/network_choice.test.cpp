// Which network a scan covers, on two variants of the fake network of
// tests/netns: the home network with a tun default route at a lower metric and
// an empty bridge beside the LAN, and a /22 home network with devices in each
// of its /24s. Run through the real dispatcher (zemvo-invoke) inside the
// scanning host's namespace; nothing here reaches a real network.
#include "bridge/json.hpp"

#include "support/fake_network.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

namespace zemvo {
namespace {

using test_net::run_command;
using test_net::CommandOutcome;

class NetworkVariant : public ::testing::Test {
protected:
    static CommandOutcome invoke_in(const test_net::FakeNetwork& net, const std::string& name,
                                    const std::string& args = "{}") {
        return run_command(net.in_ns("host") + ZEMVO_INVOKE + " " + name + " '" + args + "'");
    }
    static std::vector<std::string> addresses(const Json& scan) {
        std::vector<std::string> out;
        for (const Json& h : scan.at("hosts")) out.push_back(h.at("ip").get<std::string>());
        return out;
    }
};

class TunnelNetwork : public NetworkVariant {
protected:
    static inline test_net::FakeNetwork net;
    static void SetUpTestSuite() { net.bring_up("c" + std::to_string(::getpid()), "tunnel"); }
    static void TearDownTestSuite() { net.take_down(); }
    void SetUp() override {
        if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
        ASSERT_EQ(net.failure, "");
    }
};

TEST_F(TunnelNetwork, ListsEveryAdapterLabelledWithTheLanChosen) {
    const auto list = invoke_in(net, "list_networks");
    ASSERT_EQ(list.code, 0) << list.err;
    const Json expected = Json::parse(R"([
        {"name": "eth0", "label": "Virtual", "address": "192.0.2.23", "prefix": 24, "gateway": "192.0.2.1",
         "kind": "virtual", "chosen": true},
        {"name": "side0", "label": "Virtual", "address": "198.51.100.1", "prefix": 24, "gateway": "",
         "kind": "virtual", "chosen": false},
        {"name": "tun0", "label": "VPN", "address": "10.8.0.2", "prefix": 30, "gateway": "", "kind": "vpn",
         "chosen": false},
        {"name": "docker0", "label": "Virtual", "address": "172.17.0.1", "prefix": 16, "gateway": "",
         "kind": "virtual", "chosen": false}
    ])");
    EXPECT_EQ(Json::parse(list.out), expected);
}

TEST_F(TunnelNetwork, AutomaticScansTheLanNotTheTunnelTheDefaultRouteTakes) {
    const auto scan = invoke_in(net, "scan_network");
    ASSERT_EQ(scan.code, 0) << scan.err;
    const Json r = Json::parse(scan.out);
    EXPECT_EQ(r.at("local_ip"), "192.0.2.23");
    EXPECT_EQ(r.at("subnet"), "192.0.2.0/24");
    // The LAN's own default route: the route tool's lowest is the tunnel's.
    EXPECT_EQ(r.at("gateway"), "192.0.2.1");
    EXPECT_FALSE(r.contains("part_of"));
    const auto found = addresses(r);
    EXPECT_EQ(found.front(), "192.0.2.1");
    EXPECT_TRUE(std::ranges::find(found, "192.0.2.254") != found.end());
    EXPECT_TRUE(std::ranges::none_of(found, [](const std::string& a) { return a.starts_with("10.8.0."); }));
}

TEST_F(TunnelNetwork, ANamedAdapterIsScannedAndOneThatIsGoneIsSaidSo) {
    const auto tunnel = invoke_in(net, "scan_network", R"({"adapter":"tun0"})");
    ASSERT_EQ(tunnel.code, 0) << tunnel.err;
    const Json r = Json::parse(tunnel.out);
    EXPECT_EQ(r.at("local_ip"), "10.8.0.2");
    EXPECT_EQ(r.at("subnet"), "10.8.0.0/30");
    // Nothing reads the tun: this computer alone.
    EXPECT_EQ(addresses(r), std::vector<std::string>{"10.8.0.2"});

    const auto gone = invoke_in(net, "scan_network", R"({"adapter":"wlp2s0"})");
    EXPECT_EQ(gone.code, 1);
    EXPECT_EQ(gone.out, "");
    EXPECT_EQ(gone.err, "That network adapter is not connected any more. Choose another in Settings.\n");

    const auto mistyped = invoke_in(net, "scan_network", R"({"adapter":7})");
    EXPECT_EQ(mistyped.code, 1);
    EXPECT_EQ(mistyped.err, "invalid args `adapter` for command `scan_network`: invalid type: integer `7`, "
                            "expected a string\n");
}

class WideNetwork : public NetworkVariant {
protected:
    static inline test_net::FakeNetwork net;
    static void SetUpTestSuite() { net.bring_up("w" + std::to_string(::getpid()), "wide"); }
    static void TearDownTestSuite() { net.take_down(); }
    void SetUp() override {
        if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
        ASSERT_EQ(net.failure, "");
    }
};

TEST_F(WideNetwork, ScansTheWholeSlash22InAddressOrder) {
    const auto scan = invoke_in(net, "scan_network");
    ASSERT_EQ(scan.code, 0) << scan.err;
    const Json r = Json::parse(scan.out);
    EXPECT_EQ(r.at("local_ip"), "198.18.5.23");
    EXPECT_EQ(r.at("subnet"), "198.18.4.0/22");
    EXPECT_EQ(r.at("gateway"), "198.18.4.1");
    EXPECT_FALSE(r.contains("part_of"));
    // Every device of tests/netns/wide.sh and this computer, the block's
    // inner .0 and .255 among them, ordered by the whole address.
    const std::vector<std::string> expected{
        "198.18.4.1",   "198.18.4.2",   "198.18.4.9",   "198.18.4.17",  "198.18.4.30",  "198.18.4.64",
        "198.18.4.100", "198.18.4.150", "198.18.4.200", "198.18.4.254", "198.18.4.255", "198.18.5.0",
        "198.18.5.1",   "198.18.5.7",   "198.18.5.23",  "198.18.5.42",  "198.18.5.77",  "198.18.5.128",
        "198.18.5.200", "198.18.5.254", "198.18.6.0",   "198.18.6.3",   "198.18.6.50",  "198.18.6.99",
        "198.18.6.101", "198.18.6.180", "198.18.6.220", "198.18.6.254", "198.18.6.255", "198.18.7.1",
        "198.18.7.8",   "198.18.7.33",  "198.18.7.64",  "198.18.7.90",  "198.18.7.120", "198.18.7.160",
        "198.18.7.199", "198.18.7.230", "198.18.7.250", "198.18.7.253"};
    EXPECT_EQ(addresses(r), expected);
    for (const Json& h : r.at("hosts")) {
        SCOPED_TRACE(h.dump());
        EXPECT_TRUE(h.at("online").get<bool>());
        const std::string mac = h.at("mac").get<std::string>();
        EXPECT_TRUE(h.at("is_self").get<bool>() || mac.starts_with("02:18:00:00:"));
    }
}

TEST_F(WideNetwork, TheBlocksInnerEdgesAreDevicesAndItsOwnEdgesAreNever) {
    const auto ping = invoke_in(net, "ping_hosts",
                                R"({"ips":["198.18.5.0","198.18.6.255","198.18.4.0","198.18.7.255","198.18.7.254"]})");
    ASSERT_EQ(ping.code, 0) << ping.err;
    EXPECT_EQ(Json::parse(ping.out),
              Json::parse(R"([["198.18.5.0",true],["198.18.6.255",true],["198.18.4.0",false],)"
                          R"(["198.18.7.255",false],["198.18.7.254",false]])"));
}

TEST_F(WideNetwork, AWiderNetworkIsScannedAsTheSlash22AroundThisComputer) {
    const auto scan = invoke_in(net, "scan_network", R"({"adapter":"wide0"})");
    ASSERT_EQ(scan.code, 0) << scan.err;
    const Json r = Json::parse(scan.out);
    EXPECT_EQ(r.at("local_ip"), "10.99.0.1");
    EXPECT_EQ(r.at("subnet"), "10.99.0.0/22");
    EXPECT_EQ(r.at("part_of"), "10.99.0.0/16");
    EXPECT_EQ(addresses(r), std::vector<std::string>{"10.99.0.1"});
}

// Each of the wide network's namespaces goes with it, however its devices are
// named.
TEST(WideNetworkTeardown, LeavesNoNamespaceBehind) {
    test_net::FakeNetwork net;
    net.bring_up("x" + std::to_string(::getpid()), "wide");
    if (!net.skip_reason.empty()) GTEST_SKIP() << net.skip_reason;
    ASSERT_EQ(net.failure, "");
    const auto count = [&] {
        return run_command("{ ip netns list | grep -c '^" + net.ns("") + "'; }").out;
    };
    EXPECT_EQ(count(), "41\n");  // the bridge, 39 devices and the scanning host
    net.take_down();
    EXPECT_EQ(count(), "0\n");
}

}  // namespace
}  // namespace zemvo
