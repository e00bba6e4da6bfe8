#include "discovery/presence.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::area;

using enum platform::NeighbourState;
using Row = std::optional<platform::NeighbourState>;
constexpr Row no_row = std::nullopt;

constexpr TcpAnswer no_tcp = TcpAnswer::none, refused = TcpAnswer::refused, accepted = TcpAnswer::accepted;
constexpr bool beyond = false;

Evidence ev(bool echo = false, TcpAnswer tcp = no_tcp, Row before = no_row, Row after = no_row,
            std::optional<bool> own_request = std::nullopt, bool local_block = true) {
    Evidence e;
    e.echo = echo;
    e.tcp = tcp;
    e.row_before = before;
    e.row_after = after;
    e.own_request = own_request;
    e.local_block = local_block;
    return e;
}

TEST(Presence, WeighsEachKindOfEvidence) {
    struct Case {
        const char* what;
        const char* address;
        Evidence evidence;
        bool present;
    };
    const Case cases[] = {
        {"nothing at all", "192.168.1.20", ev(), false},
        {"an echo reply", "192.168.1.20", ev(true, no_tcp, no_row, no_row, std::nullopt), true},
        {"a refused connection in the local block", "192.168.1.20", ev(false, refused), true},
        {"an accepted connection", "192.168.1.20", ev(false, accepted), true},
        {"a refused connection beyond the local block: a router on the way may refuse for nobody", "10.1.2.3",
         ev(false, refused, no_row, no_row, std::nullopt, beyond), false},
        {"an accepted connection beyond the local block", "10.1.2.3",
         ev(false, accepted, no_row, no_row, std::nullopt, beyond), true},
        {"an echo beyond the local block", "10.1.2.3", ev(true, no_tcp, no_row, no_row, std::nullopt, beyond), true},
        {"our own ARP request answered", "192.168.1.20", ev(false, no_tcp, no_row, no_row, true), true},
        {"our own ARP request unanswered", "192.168.1.20", ev(false, no_tcp, no_row, no_row, false), false},
        {"no row before, REACHABLE after: the echo's ARP question was answered", "192.168.1.20",
         ev(false, no_tcp, no_row, reachable, std::nullopt), true},
        {"STALE before, REACHABLE after: re-confirmed while we probed", "192.168.1.20",
         ev(false, no_tcp, doubted, reachable, std::nullopt), true},
        {"STALE before, DELAY after: our echo only woke the table's doubt", "192.168.1.20",
         ev(false, no_tcp, doubted, doubted, std::nullopt), false},
        {"STALE before, gone after", "192.168.1.20", ev(false, no_tcp, doubted, no_row, std::nullopt), false},
        {"REACHABLE before and after: confirmed within the kernel's reachable time", "192.168.1.20",
         ev(false, no_tcp, reachable, reachable, std::nullopt), true},
        {"a row that appeared with no state word (arp -a)", "192.168.1.20",
         ev(false, no_tcp, no_row, unknown, std::nullopt), true},
        {"a stateless row that stood before", "192.168.1.20", ev(false, no_tcp, unknown, unknown, std::nullopt), false},
        {"a row that appeared as STALE (a request someone sent us)", "192.168.1.20",
         ev(false, no_tcp, no_row, doubted, std::nullopt), false},
        {"a permanent row", "192.168.1.20", ev(false, no_tcp, fixed, fixed, std::nullopt), false},
        {"the /24's broadcast address, even with an echo", "192.168.1.255", ev(true, accepted, no_row, no_row, std::nullopt), false},
        {"the /24's network address", "192.168.1.0", ev(true, no_tcp, no_row, no_row, std::nullopt), false},
        {"a multicast group", "224.0.0.251", ev(true, no_tcp, no_row, no_row, std::nullopt), false},
        {"the top of the multicast range", "239.255.255.250", ev(false, no_tcp, no_row, reachable, std::nullopt), false},
        {"the limited broadcast", "255.255.255.255", ev(true, no_tcp, no_row, no_row, std::nullopt), false},
        {"just below multicast", "223.1.2.3", ev(true, no_tcp, no_row, no_row, std::nullopt), true},
        {"just above multicast", "240.1.2.3", ev(true, no_tcp, no_row, no_row, std::nullopt), true},
        {"text that is no address", "router.lan", ev(true, no_tcp, no_row, no_row, std::nullopt), false},
        {"an address with a space", " 192.168.1.20", ev(true, no_tcp, no_row, no_row, std::nullopt), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_present(c.address, c.evidence, {}), c.present);
    }
}

TEST(Presence, KnocksOnTcpPortsOnlyWhereItMayLearnSomethingAndNeverOnAPublicAddress) {
    struct Case {
        const char* address;
        const char* local_prefix;
        bool row_before;
        bool knocks;
    };
    const Case cases[] = {
        // The local block: only where a row stood, as the echo's own ARP
        // question tells the rest.
        {"192.168.1.20", "192.168.1.", true, true},
        {"192.168.1.20", "192.168.1.", false, false},
        {"192.168.1.255", "192.168.1.", true, false},
        // Beyond it, every address set aside for private networks and tests.
        {"192.168.7.20", "192.168.1.", false, true},
        {"10.0.0.1", "192.168.1.", false, true},
        {"172.16.0.1", "192.168.1.", false, true},
        {"172.31.255.254", "192.168.1.", false, true},
        {"100.64.0.1", "192.168.1.", false, true},
        {"169.254.10.1", "192.168.1.", false, true},
        {"192.0.2.5", "192.168.1.", false, true},
        {"198.51.100.9", "192.168.1.", false, true},
        {"203.0.113.5", "192.168.1.", false, true},
        {"198.19.0.1", "192.168.1.", false, true},
        // And no public address, whatever the table held.
        {"8.8.8.8", "192.168.1.", false, false},
        {"8.8.8.8", "192.168.1.", true, false},
        {"1.1.1.1", "192.168.1.", false, false},
        {"172.32.0.1", "192.168.1.", false, false},
        {"172.15.255.255", "192.168.1.", false, false},
        {"100.128.0.1", "192.168.1.", false, false},
        {"192.169.0.1", "192.168.1.", false, false},
        {"198.20.0.1", "192.168.1.", false, false},
        {"11.0.0.1", "192.168.1.", false, false},
        {"223.255.255.254", "192.168.1.", false, false},
        // A public block that is the user's own network is the local block.
        {"81.2.69.20", "81.2.69.", true, true},
        {"81.2.69.21", "81.2.69.", false, false},
        {"router.lan", "192.168.1.", true, false},
        {"224.0.0.251", "192.168.1.", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " from " + c.local_prefix);
        // The prefix's /24, as a computer at its .23 sees it.
        const auto local = area(std::string(c.local_prefix) + "23/24");
        const std::vector<Block> networks{local.network};
        EXPECT_EQ(wants_tcp(c.address, local.holds(c.address), c.row_before, networks), c.knocks);
    }
}

}  // namespace
}  // namespace zemvo::discovery
