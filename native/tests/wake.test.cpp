// Waking a device: the address rule, the packet's bytes, where it goes, and
// the command as the page reaches it. Sends go to a recorder here, or to a
// listener on loopback; the broadcasts themselves are tried only on the fake
// home network (wake_network.test.cpp).
#include "actions/action_commands.hpp"
#include "actions/wake.hpp"
#include "bridge/dispatcher.hpp"

#include "support/actions_support.hpp"
#include "support/call_command.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace zemvo::actions {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes expected_packet(const HardwareAddress& mac) {
    Bytes p(6, 0xFF);
    for (int i = 0; i < 16; ++i) p.insert(p.end(), mac.begin(), mac.end());
    return p;
}

TEST(Wake, AcceptedFormsGiveTheirBytesAndThePacketCarriesThemSixteenTimes) {
    struct Case {
        const char* text;
        HardwareAddress mac;
    };
    const Case cases[] = {
        {"00:11:32:00:02:00", {0x00, 0x11, 0x32, 0x00, 0x02, 0x00}},
        {"aa:bb:cc:dd:ee:ff", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"AA-BB-CC-DD-EE-FF", {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
        {"b8:27:Eb:12:34:5a", {0xB8, 0x27, 0xEB, 0x12, 0x34, 0x5A}},
        {"fe-ff-ff-ff-ff-ff", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"02:00:00:00:00:00", {0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},  // locally administered, unicast
    };
    for (const Case& c : cases) {
        const auto mac = read_hardware_address(c.text);
        ASSERT_TRUE(mac.has_value()) << c.text;
        EXPECT_EQ(*mac, c.mac) << c.text;
        const WakePacket p = wake_packet(*mac);
        EXPECT_EQ(Bytes(p.begin(), p.end()), expected_packet(c.mac)) << c.text;
    }
    // One written out in full, so the rule above is not only checked against itself.
    const WakePacket p = wake_packet({0x00, 0x11, 0x32, 0x00, 0x02, 0x00});
    ASSERT_EQ(p.size(), 102u);
    const Bytes head(p.begin(), p.begin() + 18);
    EXPECT_EQ(head, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x11, 0x32, 0x00, 0x02, 0x00, 0x00, 0x11, 0x32,
                           0x00, 0x02, 0x00}));
    EXPECT_EQ(Bytes(p.end() - 6, p.end()), (Bytes{0x00, 0x11, 0x32, 0x00, 0x02, 0x00}));
}

// Every form that must be refused, with why.
const char* const refused[] = {
    "",                        // empty
    "aa:bb:cc:dd:ee",          // short
    "aa:bb:cc:dd:ee:ff:00",    // long
    "aa:bb:cc:dd:ee:f",        // a digit short
    "aa:bb:cc:dd:ee:fff",      // a digit long
    "aa:bb:cc:dd:ee:fg",       // not hexadecimal
    "aa:bb:cc:dd:ee:f ",       // a blank for a digit
    " aa:bb:cc:dd:ee:ff",      // a blank before
    "aa:bb:cc:dd:ee:ff ",      // a blank after
    "aa:bb:cc:dd:ee:ff\n",     // a line end after
    "aabbccddeeff",            // no separators
    "aabb.ccdd.eeff",          // dotted groups
    "aa bb cc dd ee ff",       // blanks for separators
    "aa:bb-cc:dd-ee:ff",       // mixed separators
    "aa:bb:cc:dd:ee-ff",       // one separator differs
    "aa::bb:cc:dd:ee:f",       // an empty pair
    "+a:bb:cc:dd:ee:ff",       // a sign
    "0x:bb:cc:dd:ee:ff",       // a prefix
    "ff:ff:ff:ff:ff:ff",       // broadcast
    "FF-FF-FF-FF-FF-FF",       // broadcast, other spelling
    "01:00:5e:00:00:fb",       // IPv4 multicast
    "33:33:00:00:00:01",       // IPv6 multicast
    "01:80:c2:00:00:00",       // bridge group address
    "ab:cd:ef:01:23:45",       // first byte odd
    "ａａ:bb:cc:dd:ee:ff",       // full-width letters
};

TEST(Wake, RefusedFormsReadAsNothingAndTheCommandSendsNothing) {
    int sends = 0;
    const WakeSender count = [&](auto, auto, auto) -> std::expected<void, std::string> {
        ++sends;
        return {};
    };
    for (const char* text : refused) {
        EXPECT_FALSE(read_hardware_address(text).has_value()) << '"' << text << '"';
        EXPECT_EQ(wake_device(text, count, {}), fail("That is not a valid hardware address.")) << '"' << text << '"';
    }
    // A NUL inside the text is not the end of it.
    EXPECT_FALSE(read_hardware_address(std::string_view("aa:bb:cc:dd:ee:f\0", 17)).has_value());
    EXPECT_EQ(sends, 0);
}

platform::Ipv4Interface iface(const char* name, const char* address, const char* netmask) {
    in_addr a{}, m{};
    inet_pton(AF_INET, address, &a);
    inet_pton(AF_INET, netmask, &m);
    return {name, ntohl(a.s_addr), ntohl(m.s_addr)};
}

std::vector<std::string> dotted(const std::vector<std::uint32_t>& addresses) {
    std::vector<std::string> out;
    for (std::uint32_t a : addresses) {
        in_addr in{htonl(a)};
        char buf[INET_ADDRSTRLEN];
        out.emplace_back(inet_ntop(AF_INET, &in, buf, sizeof buf));
    }
    return out;
}

TEST(Wake, DestinationsAreTheLimitedBroadcastAndEachSegmentsOwn) {
    struct Case {
        const char* what;
        std::vector<platform::Ipv4Interface> interfaces;
        std::vector<std::string> destinations;
    };
    const Case cases[] = {
        {"no interface", {}, {"255.255.255.255"}},
        {"two segments",
         {iface("eth0", "192.168.1.23", "255.255.255.0"), iface("wlan0", "10.20.30.40", "255.255.240.0")},
         {"255.255.255.255", "192.168.1.255", "10.20.31.255"}},
        {"two addresses on one segment, and a second address of another size",
         {iface("eth0", "192.168.1.23", "255.255.255.0"), iface("eth0", "192.168.1.24", "255.255.255.0"),
          iface("eth0", "172.16.5.1", "255.255.0.0")},
         {"255.255.255.255", "192.168.1.255", "172.16.255.255"}},
        {"a /30 has one, a /31 and a /32 have none",
         {iface("a", "198.51.100.5", "255.255.255.252"), iface("b", "198.51.100.8", "255.255.255.254"),
          iface("c", "198.51.100.20", "255.255.255.255")},
         {"255.255.255.255", "198.51.100.7"}},
        {"a mask with a hole, an empty mask and no address give none",
         {iface("x", "10.0.0.1", "255.0.255.0"), iface("y", "10.0.0.1", "0.0.0.0"),
          iface("z", "0.0.0.0", "255.255.255.0")},
         {"255.255.255.255"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dotted(wake_destinations(c.interfaces)), c.destinations) << c.what;
}

struct Recorded {
    Bytes packet;
    std::vector<std::uint32_t> destinations;
    std::uint16_t port = 0;
};

TEST(Wake, TheCommandSendsThePacketToPortNineAndPassesAFailureOn) {
    std::vector<Recorded> sent;
    std::expected<void, std::string> outcome;
    const WakeSender rec = [&](std::span<const std::uint8_t> p, std::span<const std::uint32_t> d,
                               std::uint16_t port) {
        sent.push_back({Bytes(p.begin(), p.end()), {d.begin(), d.end()}, port});
        return outcome;
    };
    const std::vector interfaces{iface("eth0", "192.0.2.23", "255.255.255.0")};
    EXPECT_EQ(wake_device("00-11-32-00-02-00", rec, interfaces), Answer(Json(true)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].packet, expected_packet({0x00, 0x11, 0x32, 0x00, 0x02, 0x00}));
    EXPECT_EQ(dotted(sent[0].destinations), (std::vector<std::string>{"255.255.255.255", "192.0.2.255"}));
    EXPECT_EQ(sent[0].port, 9);

    outcome = std::unexpected("Network is unreachable (os error 101)");
    EXPECT_EQ(wake_device("00:11:32:00:02:00", rec, interfaces), fail("Network is unreachable (os error 101)"));
}

TEST(Wake, ThroughTheDispatcherArgumentErrorsKeepTheBridgesTexts) {
    int sends = 0;
    const WakeSender count = [&](auto, auto, auto) -> std::expected<void, std::string> {
        ++sends;
        return {};
    };
    test_support::RecordingLauncher launcher;
    CommandTable table;
    register_action_commands(table, launcher.launcher(), count);
    ASSERT_NE(table.find("wake_device"), nullptr);
    EXPECT_FALSE(table.find("wake_device")->is_task());

    struct Case {
        Json args;
        Answer answer;
    };
    const Case cases[] = {
        {Json::object(), fail("invalid args `mac` for command `wake_device`: command wake_device missing required key mac")},
        {{{"mac", 5}}, fail("invalid args `mac` for command `wake_device`: invalid type: integer `5`, expected a string")},
        {{{"mac", nullptr}}, fail("invalid args `mac` for command `wake_device`: invalid type: null, expected a string")},
        {{{"MAC", "aa:bb:cc:dd:ee:ff"}},
         fail("invalid args `mac` for command `wake_device`: command wake_device missing required key mac")},
        {{{"mac", "ff:ff:ff:ff:ff:ff"}}, fail("That is not a valid hardware address.")},
        {{{"mac", ""}}, fail("That is not a valid hardware address.")},
    };
    for (const Case& c : cases) EXPECT_EQ(vendor_test::call_command(table, "wake_device", c.args), c.answer) << c.args;
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(vendor_test::call_command(table, "wake_device", {{"mac", "aa:bb:cc:dd:ee:fe"}}), Answer(Json(true)));
    EXPECT_EQ(sends, 1);
}

TEST(Wake, TheSystemSenderDeliversThePacketByUdp) {
    // A listener of our own on loopback stands for a segment's broadcast.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len), 0);

    const WakePacket packet = wake_packet({0x00, 0x11, 0x32, 0x00, 0x02, 0x00});
    const std::uint32_t loopback = INADDR_LOOPBACK;
    const auto sent = system_wake_sender()(packet, std::span(&loopback, 1), ntohs(at.sin_port));
    ASSERT_TRUE(sent.has_value()) << sent.error();

    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    std::uint8_t buf[256];
    const auto got = ::recv(fd, buf, sizeof buf, 0);
    ::close(fd);
    ASSERT_EQ(got, 102);
    EXPECT_EQ(Bytes(buf, buf + got), Bytes(packet.begin(), packet.end()));
}

}  // namespace
}  // namespace zemvo::actions
