#pragma once
// ICMP echo packets as this process writes and reads them, and the book of
// echoes still waiting for their answer. Pure: no socket, no clock. Every
// socket of the host may see any ICMP message (a raw socket sees all of them),
// so nothing counts as an answer unless it names one of our own outstanding
// echoes by identifier, sequence and address.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemvo::platform::posix {

// What a received ICMP message says about an echo request: an echo reply from
// `peer`, or an error (unreachable, time exceeded) about a request that was
// sent to `peer`. Addresses are IPv4 in host byte order.
struct EchoHeard {
    std::uint32_t peer = 0;
    std::uint16_t ident = 0;
    std::uint16_t seq = 0;
    bool reply = false;  // false: an ICMP error quoting our request

    bool operator==(const EchoHeard&) const = default;
};

// An echo request (type 8) with a checksum and a short fixed payload.
std::vector<std::uint8_t> echo_request(std::uint16_t ident, std::uint16_t seq);

// A whole IPv4 packet as a raw ICMP socket delivers it.
std::optional<EchoHeard> read_raw_icmp(std::span<const std::uint8_t> packet);
// An ICMP message without IP header from `from`, as an ICMP datagram socket
// delivers it (such a socket only sees replies carrying its own identifier).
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

    // A fresh sequence number for an echo to `target`, or nothing when every
    // one is in use.
    std::optional<std::uint16_t> add(std::uint32_t target, Nanos sent, Nanos wait, Waiter waiter) {
        for (std::size_t tries = 0; tries <= 0xFFFF; ++tries) {
            const std::uint16_t seq = next_++;
            if (pending_.contains(seq)) continue;
            pending_.emplace(seq, Entry{target, sent, wait, std::move(waiter)});
            return seq;
        }
        return std::nullopt;
    }

    // Settles the echo a message is about, if it is one of ours. A reply later
    // than its echo's wait settles it as unanswered: it came too late, even if
    // it was read before the wait's own timer ran.
    std::optional<Settled> hear(const EchoHeard& heard, Nanos received) {
        if (heard.ident != ident_) return std::nullopt;
        const auto it = pending_.find(heard.seq);
        if (it == pending_.end() || it->second.target != heard.peer) return std::nullopt;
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
    };
    std::uint16_t ident_;
    std::uint16_t next_ = 1;
    std::unordered_map<std::uint16_t, Entry> pending_;
};

}  // namespace zemvo::platform::posix
