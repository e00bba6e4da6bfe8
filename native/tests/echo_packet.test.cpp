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

// Tokens as the echo sender draws them; two different ones for the tests.
constexpr EchoToken token_a{0x5a, 0x01, 0xc3, 0x77, 0x10, 0x9e, 0x42, 0xd8, 0x0b, 0xf1, 0x66, 0x23,
                            0x8c, 0x35, 0xe9, 0x04, 0x71, 0xaa, 0x1f, 0xb6, 0x58, 0xcd, 0x90, 0x2e};
constexpr EchoToken token_b{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
                            0xdd, 0xee, 0xff, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};

Bytes ipv4(std::uint32_t from, std::uint32_t to, const Bytes& payload, std::uint8_t protocol = 1) {
    const auto total = static_cast<std::uint16_t>(20 + payload.size());
    Bytes p{0x45, 0, static_cast<std::uint8_t>(total >> 8), static_cast<std::uint8_t>(total), 0, 0, 0, 0, 64, protocol,
            0, 0};
    for (std::uint32_t a : {from, to}) {
        for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<std::uint8_t>(a >> shift));
    }
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

// Writes a correct ICMP checksum into a message.
Bytes summed(Bytes m) {
    m[2] = m[3] = 0;
    const std::uint16_t sum = internet_checksum(m);
    m[2] = static_cast<std::uint8_t>(sum >> 8);
    m[3] = static_cast<std::uint8_t>(sum);
    return m;
}

Bytes icmp(std::uint8_t type, std::uint8_t code, std::uint16_t ident, std::uint16_t seq,
           const Bytes& payload = Bytes(token_a.begin(), token_a.end())) {
    Bytes m{type, code, 0, 0, static_cast<std::uint8_t>(ident >> 8), static_cast<std::uint8_t>(ident),
            static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
    m.insert(m.end(), payload.begin(), payload.end());
    return summed(m);
}

const Bytes token_bytes(token_a.begin(), token_a.end());

// An ICMP error quoting the IP header and the first `quoted` bytes of our
// request to `to` (a whole request by default, as Linux quotes).
Bytes icmp_error(std::uint8_t type, std::uint8_t code, std::uint32_t to, std::uint16_t ident, std::uint16_t seq,
                 std::size_t quoted = 8 + token_a.size()) {
    Bytes e{type, code, 0, 0, 0, 0, 0, 0};
    const Bytes request = ipv4(self, to, icmp(8, 0, ident, seq));
    e.insert(e.end(), request.begin(), request.begin() + 20 + static_cast<long>(quoted));
    return summed(e);
}

Bytes head(const EchoToken& t, std::size_t n) { return Bytes(t.begin(), t.begin() + static_cast<long>(n)); }

TEST(EchoRequest, CarriesIdentifierSequenceAndAValidChecksum) {
    const Bytes p = echo_request(0x1234, 0xBEEF, token_a);
    ASSERT_EQ(p.size(), 8u + token_a.size());
    EXPECT_EQ(p[0], 8);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ((Bytes{p[4], p[5], p[6], p[7]}), (Bytes{0x12, 0x34, 0xBE, 0xEF}));
    EXPECT_EQ(Bytes(p.begin() + 8, p.end()), token_bytes);
    EXPECT_EQ(internet_checksum(p), 0);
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
    // The quoted request cut inside its own header.
    Bytes short_error = icmp_error(3, 1, printer, 7, 9, 4);
    Bytes options = ipv4(router, self, icmp(0, 0, 7, 9));
    options[0] = 0x46;  // a header with one word of options
    options[3] += 4;
    options.insert(options.begin() + 20, {1, 1, 1, 1});
    auto corrupt = [](Bytes p, std::size_t at) {
        p[at] ^= 0x40;
        return p;
    };
    const Bytes reply = ipv4(router, self, icmp(0, 0, 7, 9));
    Bytes padded = reply;
    padded.insert(padded.end(), 6, 0);  // link-layer padding after the packet
    const Bytes error = ipv4(router, self, icmp_error(3, 1, printer, 7, 9));
    const auto a = [](std::uint32_t peer, std::uint16_t ident, std::uint16_t seq, bool is_reply, Bytes data) {
        return EchoHeard{peer, ident, seq, is_reply, std::move(data)};
    };

    const Case cases[] = {
        {"raw: echo reply", read_raw_icmp(reply), a(router, 7, 9, true, token_bytes)},
        {"raw: reply behind IP options", read_raw_icmp(options), a(router, 7, 9, true, token_bytes)},
        {"raw: padding after the IP length is not payload", read_raw_icmp(padded), a(router, 7, 9, true, token_bytes)},
        {"raw: a reply whose payload was changed on the way (bad checksum)", read_raw_icmp(corrupt(reply, 30)),
         std::nullopt},
        {"raw: a reply with a bad checksum field", read_raw_icmp(corrupt(reply, 22)), std::nullopt},
        {"raw: an error with a bad checksum", read_raw_icmp(corrupt(error, 24)), std::nullopt},
        {"raw: an IP length past the end", read_raw_icmp(corrupt(reply, 2)), std::nullopt},
        {"raw: host unreachable about our request to the printer", read_raw_icmp(error),
         a(printer, 7, 9, false, token_bytes)},
        {"raw: TTL exceeded in transit, quoting only the echo header",
         read_raw_icmp(ipv4(router, self, icmp_error(11, 0, printer, 7, 10, 8))), a(printer, 7, 10, false, {})},
        {"raw: our own request, seen when pinging this computer",
         read_raw_icmp(ipv4(self, self, icmp(8, 0, 7, 9))), std::nullopt},
        {"raw: a reply with a code that no echo reply has", read_raw_icmp(ipv4(router, self, icmp(0, 1, 7, 9))),
         std::nullopt},
        {"raw: an error about some other protocol",
         read_raw_icmp(ipv4(router, self, [] {
             Bytes e{3, 3, 0, 0, 0, 0, 0, 0};
             const Bytes udp = ipv4(self, printer, {0, 53, 0, 53, 0, 8, 0, 0}, 17);
             e.insert(e.end(), udp.begin(), udp.end());
             return summed(e);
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
         a(printer, 40001, 3, true, token_bytes)},
        {"datagram: a request is no reply", read_datagram_icmp(icmp(8, 0, 40001, 3), printer), std::nullopt},
        {"datagram: too short", read_datagram_icmp(Bytes{0, 0, 0, 0}, printer), std::nullopt},
        {"error queue: unreachable", read_icmp_error_report(3, icmp(8, 0, 40001, 4), printer),
         a(printer, 40001, 4, false, token_bytes)},
        {"error queue: TTL exceeded", read_icmp_error_report(11, icmp(8, 0, 40001, 5), printer),
         a(printer, 40001, 5, false, token_bytes)},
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
    const auto first = book.add(router, 1000ms, 500ms, "router", token_a, 100);
    const auto second = book.add(printer, 1000ms, 500ms, "printer", token_b, 200);
    const auto third = book.add(printer, 1000ms, 1000ms, "printer again", token_a, 300);
    const auto fourth = book.add(router, 1000ms, 500ms, "router again", token_b, 400);
    const auto fifth = book.add(printer, 1000ms, 500ms, "printer refused", token_a, 500);
    ASSERT_TRUE(first && second && third && fourth && fifth);
    EXPECT_EQ(book.size(), 5u);
    const Bytes a(token_a.begin(), token_a.end()), b(token_b.begin(), token_b.end());
    Bytes a_changed = a;
    a_changed.back() ^= 1;

    struct Step {
        const char* what;
        EchoHeard heard;
        std::chrono::nanoseconds at;
        std::optional<std::string> settles;  // the waiter
        std::optional<double> rtt_ms;
    };
    const Step steps[] = {
        {"a reply from the wrong host", {printer, 7, *first, true, a}, 1010ms, std::nullopt, std::nullopt},
        {"a reply carrying another identifier", {router, 8, *first, true, a}, 1010ms, std::nullopt, std::nullopt},
        {"a reply to a number never sent", {router, 7, 999, true, a}, 1010ms, std::nullopt, std::nullopt},
        {"a forged reply without the token", {router, 7, *first, true}, 1010ms, std::nullopt, std::nullopt},
        {"a forged reply with another echo's token", {router, 7, *first, true, b}, 1010ms, std::nullopt,
         std::nullopt},
        {"a reply with one byte of the token changed", {router, 7, *first, true, a_changed}, 1010ms, std::nullopt,
         std::nullopt},
        {"a reply with the token cut short", {router, 7, *first, true, head(token_a, 23)}, 1010ms, std::nullopt,
         std::nullopt},
        {"the right reply", {router, 7, *first, true, a}, 1012ms, "router", 12.0},
        {"the same reply again", {router, 7, *first, true, a}, 1013ms, std::nullopt, std::nullopt},
        {"a forged error quoting no token", {printer, 7, *second, false}, 1015ms, std::nullopt, std::nullopt},
        {"a forged error quoting seven true bytes", {printer, 7, *second, false, head(token_b, 7)}, 1015ms,
         std::nullopt, std::nullopt},
        {"a forged error quoting a wrong token", {printer, 7, *second, false, a}, 1015ms, std::nullopt,
         std::nullopt},
        {"an ICMP error about the printer echo", {printer, 7, *second, false, b}, 1020ms, "printer", std::nullopt},
        {"a reply after the error", {printer, 7, *second, true, b}, 1021ms, std::nullopt, std::nullopt},
        {"an error quoting eight bytes of the token", {printer, 7, *fifth, false, head(token_a, 8)}, 1022ms,
         "printer refused", std::nullopt},
        {"a reply 700 ms late, read before the wait's timer ran", {router, 7, *fourth, true, b}, 1700ms,
         "router again", std::nullopt},
        {"the same 700 ms inside a one-second wait", {printer, 7, *third, true, a}, 1700ms, "printer again", 700.0},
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

TEST(EchoBook, TakesTheHintedNumberOrTheNextFreeOne) {
    EchoBook<std::string> book(7);
    EXPECT_EQ(book.add(router, 0ns, 500ms, "a", token_a, 0x8000), std::optional<std::uint16_t>(0x8000));
    EXPECT_EQ(book.add(router, 0ns, 500ms, "b", token_b, 0x8000), std::optional<std::uint16_t>(0x8001));
    EXPECT_EQ(book.add(router, 0ns, 500ms, "c", token_a, 0xFFFF), std::optional<std::uint16_t>(0xFFFF));
    EXPECT_EQ(book.add(router, 0ns, 500ms, "d", token_a, 0xFFFF), std::optional<std::uint16_t>(0));
    ASSERT_NE(book.token(0x8001), nullptr);
    EXPECT_EQ(*book.token(0x8001), token_b);
    EXPECT_EQ(book.token(0x1234), nullptr);
}

TEST(EchoBook, ForgetsOnlyAnEchoStillOwnedByItsWaiterAndNeverReusesAnOutstandingNumber) {
    EchoBook<std::string> book(1);
    const auto a = book.add(router, 0ns, 500ms, "a", token_a, 1);
    ASSERT_TRUE(a);
    // Every other number is used and given back; the outstanding one is skipped.
    for (int i = 0; i < 0x10000; ++i) {
        const auto n = book.add(printer, 0ns, 500ms, "b", token_b, static_cast<std::uint16_t>(i));
        ASSERT_TRUE(n);
        ASSERT_NE(*n, *a);
        EXPECT_TRUE(book.forget(*n, std::string("b")));
    }
    EXPECT_FALSE(book.forget(*a, std::string("someone else")));
    EXPECT_EQ(book.forget(*a, std::string("a")), std::optional<std::string>("a"));
    EXPECT_FALSE(book.forget(*a));
    EXPECT_FALSE(book.hear({router, 1, *a, true, Bytes(token_a.begin(), token_a.end())}, 1ms));
}

}  // namespace
}  // namespace zemvo::platform::posix
