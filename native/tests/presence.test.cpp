#include "discovery/presence.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace zemvo::discovery {
namespace {

using enum platform::NeighbourState;
using Row = std::optional<platform::NeighbourState>;
constexpr Row no_row = std::nullopt;

Evidence ev(bool echo = false, bool tcp = false, Row before = no_row, Row after = no_row,
            std::optional<bool> own_request = std::nullopt) {
    Evidence e;
    e.echo = echo;
    e.tcp = tcp;
    e.row_before = before;
    e.row_after = after;
    e.own_request = own_request;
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
        {"an echo reply", "192.168.1.20", ev(true, false, no_row, no_row, std::nullopt), true},
        {"a TCP answer", "192.168.1.20", ev(false, true, no_row, no_row, std::nullopt), true},
        {"our own ARP request answered", "192.168.1.20", ev(false, false, no_row, no_row, true), true},
        {"our own ARP request unanswered", "192.168.1.20", ev(false, false, no_row, no_row, false), false},
        {"no row before, REACHABLE after: the echo's ARP question was answered", "192.168.1.20",
         ev(false, false, no_row, reachable, std::nullopt), true},
        {"STALE before, REACHABLE after: re-confirmed while we probed", "192.168.1.20",
         ev(false, false, doubted, reachable, std::nullopt), true},
        {"STALE before, DELAY after: our echo only woke the table's doubt", "192.168.1.20",
         ev(false, false, doubted, doubted, std::nullopt), false},
        {"STALE before, gone after", "192.168.1.20", ev(false, false, doubted, no_row, std::nullopt), false},
        {"REACHABLE before and after: confirmed within the kernel's reachable time", "192.168.1.20",
         ev(false, false, reachable, reachable, std::nullopt), true},
        {"a row that appeared with no state word (arp -a)", "192.168.1.20",
         ev(false, false, no_row, unknown, std::nullopt), true},
        {"a stateless row that stood before", "192.168.1.20", ev(false, false, unknown, unknown, std::nullopt), false},
        {"a row that appeared as STALE (a request someone sent us)", "192.168.1.20",
         ev(false, false, no_row, doubted, std::nullopt), false},
        {"a permanent row", "192.168.1.20", ev(false, false, fixed, fixed, std::nullopt), false},
        {"the /24's broadcast address, even with an echo", "192.168.1.255", ev(true, true, no_row, no_row, std::nullopt), false},
        {"the /24's network address", "192.168.1.0", ev(true, false, no_row, no_row, std::nullopt), false},
        {"a multicast group", "224.0.0.251", ev(true, false, no_row, no_row, std::nullopt), false},
        {"the top of the multicast range", "239.255.255.250", ev(false, false, no_row, reachable, std::nullopt), false},
        {"the limited broadcast", "255.255.255.255", ev(true, false, no_row, no_row, std::nullopt), false},
        {"just below multicast", "223.1.2.3", ev(true, false, no_row, no_row, std::nullopt), true},
        {"just above multicast", "240.1.2.3", ev(true, false, no_row, no_row, std::nullopt), true},
        {"text that is no address", "router.lan", ev(true, false, no_row, no_row, std::nullopt), false},
        {"an address with a space", " 192.168.1.20", ev(true, false, no_row, no_row, std::nullopt), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_present(c.address, c.evidence), c.present);
    }
}

}  // namespace
}  // namespace zemvo::discovery
