// Reading ICMP messages and matching them to the echoes this process sent,
// on packets crafted byte by byte.
#include "platform/posix/echo_packet.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zemvo::platform::posix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint32_t router = 0xC0000201;   // 192.0.2.1
constexpr std::uint32_t printer = 0xC0000205;  // 192.0.2.5
constexpr std::uint32_t self = 0xC0000217;     // 192.0.2.23

Bytes ipv4(std::uint32_t from, std::uint32_t to, const Bytes& payload, std::uint8_t protocol = 1) {
    Bytes p{0x45, 0, 0, 0, 0, 0, 0, 0, 64, protocol, 0, 0};
    for (std::uint32_t a : {from, to}) {
        for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<std::uint8_t>(a >> shift));
    }
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

Bytes icmp(std::uint8_t type, std::uint8_t code, std::uint16_t ident, std::uint16_t seq) {
    return {type, code, 0, 0, static_cast<std::uint8_t>(ident >> 8), static_cast<std::uint8_t>(ident),
            static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq), 'p', 'a', 'y'};
}

// An ICMP error quoting the IP header and first bytes of our request to `to`.
Bytes icmp_error(std::uint8_t type, std::uint8_t code, std::uint32_t to, std::uint16_t ident, std::uint16_t seq) {
    Bytes e{type, code, 0, 0, 0, 0, 0, 0};
    const Bytes quoted = ipv4(self, to, icmp(8, 0, ident, seq));
    e.insert(e.end(), quoted.begin(), quoted.begin() + 28);
    return e;
}

TEST(EchoRequest, CarriesIdentifierSequenceAndAValidChecksum) {
    const Bytes p = echo_request(0x1234, 0xBEEF);
    ASSERT_GE(p.size(), 8u);
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ((Bytes{p[4], p[5], p[6], p[7]}), (Bytes{0x12, 0x34, 0xBE, 0xEF}));
    // The one's-complement sum over a packet with its checksum in place is all ones.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < p.size(); i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    if (p.size() % 2) sum += static_cast<std::uint32_t>(p.back() << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(sum, 0xFFFFu);
}

TEST(ReadIcmp, TellsRepliesAndErrorsAboutOurRequestsFromEverythingElse) {
    struct Case {
        const char* what;
        std::optional<EchoHeard> heard;
        std::optional<EchoHeard> expected;
    };
    Bytes short_error = icmp_error(3, 1, printer, 7, 9);
    short_error.resize(short_error.size() - 4);  // the quoted request cut short
    Bytes options = ipv4(router, self, icmp(0, 0, 7, 9));
    options[0] = 0x46;  // a header with one word of options
    options.insert(options.begin() + 20, {1, 1, 1, 1});

    const Case cases[] = {
        {"raw: echo reply", read_raw_icmp(ipv4(router, self, icmp(0, 0, 7, 9))), EchoHeard{router, 7, 9, true}},
        {"raw: reply behind IP options", read_raw_icmp(options), EchoHeard{router, 7, 9, true}},
        {"raw: host unreachable about our request to the printer",
         read_raw_icmp(ipv4(router, self, icmp_error(3, 1, printer, 7, 9))), EchoHeard{printer, 7, 9, false}},
        {"raw: TTL exceeded in transit", read_raw_icmp(ipv4(router, self, icmp_error(11, 0, printer, 7, 10))),
         EchoHeard{printer, 7, 10, false}},
        {"raw: our own request, seen when pinging this computer",
         read_raw_icmp(ipv4(self, self, icmp(8, 0, 7, 9))), std::nullopt},
        {"raw: a reply with a code that no echo reply has", read_raw_icmp(ipv4(router, self, icmp(0, 1, 7, 9))),
         std::nullopt},
        {"raw: an error about some other protocol",
         read_raw_icmp(ipv4(router, self, [] {
             Bytes e{3, 3, 0, 0, 0, 0, 0, 0};
             const Bytes udp = ipv4(self, printer, {0, 53, 0, 53, 0, 8, 0, 0}, 17);
             e.insert(e.end(), udp.begin(), udp.end());
             return e;
         }())),
         std::nullopt},
        {"raw: an error quoting a request cut short", read_raw_icmp(ipv4(router, self, short_error)),
         std::nullopt},
        {"raw: not ICMP", read_raw_icmp(ipv4(router, self, icmp(0, 0, 7, 9), 17)), std::nullopt},
        {"raw: truncated header", read_raw_icmp(Bytes{0x45, 0, 0}), std::nullopt},
        {"raw: not IPv4", read_raw_icmp([] {
             Bytes p = ipv4(router, self, icmp(0, 0, 7, 9));
             p[0] = 0x65;
             return p;
         }()),
         std::nullopt},
        {"raw: empty", read_raw_icmp({}), std::nullopt},
        {"datagram: echo reply", read_datagram_icmp(icmp(0, 0, 40001, 3), printer),
         EchoHeard{printer, 40001, 3, true}},
        {"datagram: a request is no reply", read_datagram_icmp(icmp(8, 0, 40001, 3), printer), std::nullopt},
        {"datagram: too short", read_datagram_icmp(Bytes{0, 0, 0, 0}, printer), std::nullopt},
        {"error queue: unreachable", read_icmp_error_report(3, icmp(8, 0, 40001, 4), printer),
         EchoHeard{printer, 40001, 4, false}},
        {"error queue: TTL exceeded", read_icmp_error_report(11, icmp(8, 0, 40001, 5), printer),
         EchoHeard{printer, 40001, 5, false}},
        {"error queue: a redirect is no refusal", read_icmp_error_report(5, icmp(8, 0, 40001, 5), printer),
         std::nullopt},
        {"error queue: quoting something that is no request", read_icmp_error_report(3, icmp(0, 0, 40001, 5), printer),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.heard, c.expected);
    }
}

// Echoes are sent, messages heard, waits run out, in the order of the table;
// each step says which echo (by its waiter's name) is settled, and how.
TEST(EchoBook, SettlesEachEchoOnceByItsOwnReplyWithinItsWait) {
    EchoBook<std::string> book(7);
    const auto first = book.add(router, 1000ms, 500ms, "router");
    const auto second = book.add(printer, 1000ms, 500ms, "printer");
    const auto third = book.add(printer, 1000ms, 1000ms, "printer again");
    const auto fourth = book.add(router, 1000ms, 500ms, "router again");
    ASSERT_TRUE(first && second && third && fourth);
    EXPECT_EQ(book.size(), 4u);

    struct Step {
        const char* what;
        EchoHeard heard;
        std::chrono::nanoseconds at;
        std::optional<std::string> settles;  // the waiter
        std::optional<double> rtt_ms;
    };
    const Step steps[] = {
        {"a reply from the wrong host", {printer, 7, *first, true}, 1010ms, std::nullopt, std::nullopt},
        {"a reply carrying another identifier", {router, 8, *first, true}, 1010ms, std::nullopt, std::nullopt},
        {"a reply to a number never sent", {router, 7, 999, true}, 1010ms, std::nullopt, std::nullopt},
        {"the right reply", {router, 7, *first, true}, 1012ms, "router", 12.0},
        {"the same reply again", {router, 7, *first, true}, 1013ms, std::nullopt, std::nullopt},
        {"an ICMP error about the printer echo", {printer, 7, *second, false}, 1020ms, "printer", std::nullopt},
        {"a reply after the error", {printer, 7, *second, true}, 1021ms, std::nullopt, std::nullopt},
        {"a reply 700 ms late, read before the wait's timer ran", {router, 7, *fourth, true}, 1700ms, "router again",
         std::nullopt},
        {"the same 700 ms inside a one-second wait", {printer, 7, *third, true}, 1700ms, "printer again", 700.0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const auto settled = book.hear(s.heard, s.at);
        ASSERT_EQ(settled.has_value(), s.settles.has_value());
        if (settled) {
            EXPECT_EQ(settled->waiter, *s.settles);
            EXPECT_EQ(settled->rtt_ms, s.rtt_ms);
        }
    }
    EXPECT_EQ(book.size(), 0u);
}

TEST(EchoBook, ForgetsOnlyAnEchoStillOwnedByItsWaiterAndNeverReusesAnOutstandingNumber) {
    EchoBook<std::string> book(1);
    const auto a = book.add(router, 0ns, 500ms, "a");
    ASSERT_TRUE(a);
    // Every other number is used and given back; the outstanding one is skipped.
    for (int i = 0; i < 0x10000; ++i) {
        const auto n = book.add(printer, 0ns, 500ms, "b");
        ASSERT_TRUE(n);
        ASSERT_NE(*n, *a);
        EXPECT_TRUE(book.forget(*n, std::string("b")));
    }
    EXPECT_FALSE(book.forget(*a, std::string("someone else")));
    EXPECT_EQ(book.forget(*a, std::string("a")), std::optional<std::string>("a"));
    EXPECT_FALSE(book.forget(*a));
    EXPECT_FALSE(book.hear({router, 1, *a, true}, 1ms));
}

}  // namespace
}  // namespace zemvo::platform::posix
