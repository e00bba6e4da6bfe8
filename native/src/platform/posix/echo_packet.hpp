#pragma once
// ICMP echo packets as this process writes and reads them, and the book of
// echoes still waiting for their answer. Pure: no socket, no clock, no random
// source (the caller brings the randomness). Every socket of the host may see
// any ICMP message (a raw socket sees all of them), and any device on the
// network may send one, so nothing counts as an answer unless it names one of
// our own outstanding echoes by identifier, sequence and address and carries
// back the echo's secret payload.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemvo::platform::posix {

// The payload of one echo request: random bytes that a reply must return
// intact. Nobody who has not seen the request can know them, so a forged reply
// or error is told from a true one even when identifier and sequence were
// guessed.
using EchoToken = std::array<std::uint8_t, 24>;

// An ICMP error must quote at least this much of the token to count: every
// Linux or BSD stack quotes the whole request, but the oldest rule asks for
// only eight bytes after the IP header, which is the echo header alone. An
// error that quotes less is ignored and the echo simply waits out its time,
// which gives the same answer a little later.
inline constexpr std::size_t min_quoted_token = 8;

// What a received ICMP message says about an echo request: an echo reply from
// `peer`, or an error (unreachable, time exceeded) about a request that was
// sent to `peer`. Addresses are IPv4 in host byte order. `data` is what follows
// the echo header: a reply's payload, or as much of our request's payload as
// the error quotes.
struct EchoHeard {
    std::uint32_t peer = 0;
    std::uint16_t ident = 0;
    std::uint16_t seq = 0;
    bool reply = false;  // false: an ICMP error quoting our request
    std::vector<std::uint8_t> data = {};

    bool operator==(const EchoHeard&) const = default;
};

// The Internet checksum (one's-complement sum of 16-bit words) over `bytes`.
std::uint16_t internet_checksum(std::span<const std::uint8_t> bytes);

// An echo request (type 8) with a checksum and the token as its payload.
std::vector<std::uint8_t> echo_request(std::uint16_t ident, std::uint16_t seq, const EchoToken& token);

// A whole IPv4 packet as a raw ICMP socket delivers it. The kernel does not
// check the ICMP checksum for a raw socket, so this does.
std::optional<EchoHeard> read_raw_icmp(std::span<const std::uint8_t> packet);
// An ICMP message without IP header from `from`, as an ICMP datagram socket
// delivers it (such a socket only sees replies carrying its own identifier,
// with their checksum already checked).
std::optional<EchoHeard> read_datagram_icmp(std::span<const std::uint8_t> message, std::uint32_t from);
// An ICMP datagram socket's error-queue entry: the ICMP type of the error, the
// request it quotes as we sent it, and where that request was going.
std::optional<EchoHeard> read_icmp_error_report(std::uint8_t icmp_type, std::span<const std::uint8_t> original,
                                                std::uint32_t to);

// The echoes sent and not yet settled, keyed by sequence number. `Waiter` is
// whatever the caller needs to hand the outcome to. Times are nanoseconds on
// one clock (the one the kernel stamps received packets with).
template <typename Waiter>
class EchoBook {
public:
    using Nanos = std::chrono::nanoseconds;

    struct Settled {
        Waiter waiter;
        std::optional<double> rtt_ms;  // nothing: refused by an ICMP error, or too late
    };

    explicit EchoBook(std::uint16_t ident = 0) : ident_(ident) {}
    void set_ident(std::uint16_t ident) { ident_ = ident; }
    std::uint16_t ident() const { return ident_; }
    std::size_t size() const { return pending_.size(); }

    // A sequence number for an echo to `target` carrying `token`: `hint` (a
    // fresh random number, so that the next number cannot be told from the
    // last) or the first free one after it; nothing when every one is in use.
    std::optional<std::uint16_t> add(std::uint32_t target, Nanos sent, Nanos wait, Waiter waiter,
                                     const EchoToken& token, std::uint16_t hint) {
        std::uint16_t seq = hint;
        for (std::size_t tries = 0; tries <= 0xFFFF; ++tries, ++seq) {
            if (pending_.contains(seq)) continue;
            pending_.emplace(seq, Entry{target, sent, wait, std::move(waiter), token});
            return seq;
        }
        return std::nullopt;
    }

    // The token of an outstanding echo, to write into its request.
    const EchoToken* token(std::uint16_t seq) const {
        const auto it = pending_.find(seq);
        return it == pending_.end() ? nullptr : &it->second.token;
    }

    // Settles the echo a message is about, if it is one of ours. A reply later
    // than its echo's wait settles it as unanswered: it came too late, even if
    // it was read before the wait's own timer ran. A message that names the
    // echo but does not carry its token is somebody else's and settles nothing.
    std::optional<Settled> hear(const EchoHeard& heard, Nanos received) {
        if (heard.ident != ident_) return std::nullopt;
        const auto it = pending_.find(heard.seq);
        if (it == pending_.end() || it->second.target != heard.peer) return std::nullopt;
        if (!carries_token(heard, it->second.token)) return std::nullopt;
        Entry entry = std::move(it->second);
        pending_.erase(it);
        const Nanos elapsed = received - entry.sent;
        if (!heard.reply || elapsed > entry.wait) return Settled{std::move(entry.waiter), std::nullopt};
        const double ms = std::chrono::duration<double, std::milli>(std::max(elapsed, Nanos::zero())).count();
        return Settled{std::move(entry.waiter), ms};
    }

    // Drops an echo whose wait is over (or whose waiter is gone); its waiter,
    // if it was still outstanding.
    std::optional<Waiter> forget(std::uint16_t seq) {
        const auto it = pending_.find(seq);
        if (it == pending_.end()) return std::nullopt;
        Waiter w = std::move(it->second.waiter);
        pending_.erase(it);
        return w;
    }

    // The same, only while `seq` still belongs to `waiter`: once settled, the
    // number may have gone to another echo.
    std::optional<Waiter> forget(std::uint16_t seq, const Waiter& waiter) {
        const auto it = pending_.find(seq);
        if (it == pending_.end() || !(it->second.waiter == waiter)) return std::nullopt;
        return forget(seq);
    }

private:
    struct Entry {
        std::uint32_t target;
        Nanos sent;
        Nanos wait;
        Waiter waiter;
        EchoToken token;
    };

    // A reply returns the whole payload unchanged; an error quotes a leading
    // part of it, long enough to be no guess.
    static bool carries_token(const EchoHeard& heard, const EchoToken& token) {
        if (heard.reply) return std::ranges::equal(heard.data, token);
        const std::size_t quoted = std::min(heard.data.size(), token.size());
        return quoted >= min_quoted_token && std::equal(token.begin(), token.begin() + static_cast<long>(quoted),
                                                        heard.data.begin());
    }

    std::uint16_t ident_;
    std::unordered_map<std::uint16_t, Entry> pending_;
};

}  // namespace zemvo::platform::posix
