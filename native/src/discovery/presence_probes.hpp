#pragma once
// The edges of the presence rule: the probes that gather its evidence. An
// echo first; a TCP connection attempt to a few ports where wants_tcp
// (presence.hpp) says so; the neighbour
// table before and after; and, where the platform can, an ARP request of
// our own for a row that nothing else confirmed.
#include "discovery/arp_table.hpp"
#include "discovery/block.hpp"
#include "discovery/presence.hpp"
#include "discovery/sweep.hpp"
#include "platform/network.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zemvo::discovery {

// Ports most home devices answer on, open or closed: web, secure web, SSH,
// file sharing (SMB, NetBIOS session), the phones' sync service, and the
// second web port. A closed port answers with a reset unless a firewall drops
// it, and that reset is an answer too.
inline constexpr std::array<std::uint16_t, 7> common_ports{80, 443, 22, 445, 139, 62078, 8080};

// The echo gets this long to answer before TCP is tried, so that a device
// that answers echoes is not also sent connection attempts.
inline constexpr std::chrono::milliseconds tcp_head_start{100};

// The best answer one of `ports` on `address` gave within `wait`: accepted
// (and reset at once) over refused over none (no answer, unreachable, sockets
// that could not be opened). Ends at the first refusal where
// `refusal_enough`, else waits on for an accepted connection.
asio::awaitable<TcpAnswer> tcp_answers(std::string address, std::span<const std::uint16_t> ports,
                                       std::chrono::milliseconds wait, bool refusal_enough);

using RowStates = std::map<std::string, platform::NeighbourState>;

RowStates row_states(const std::vector<ArpRow>& rows);

// What a sweep's probes share: the neighbour rows before the first probe,
// and the areas on this computer's own segments (the scan's one area, or
// every adapter's for questions that know no scan).
struct PresenceContext {
    RowStates before;
    std::vector<ScanArea> areas;
    std::vector<Block> networks;  // the areas' real blocks

    // An area holds the address; nothing is beyond unknown areas.
    bool local_block(std::string_view address) const;
};

// Reads the table (every subnet) for `areas`.
asio::awaitable<std::shared_ptr<const PresenceContext>> presence_context(std::vector<ScanArea> areas);

// One address: its echo (probe_address) and, where wanted, TCP after the
// echo's head start, both ending within probe_wait. Answers the presence
// rule on that evidence: false, without sending anything, for an address
// that names no device. Throws ProbeNotRun when the echo could not run and
// TCP gave no answer that counts (none, or a refusal beyond the local block).
asio::awaitable<bool> probe_presence(std::shared_ptr<const PresenceContext> context, std::string address);

// After the sweep: every pair not yet answered is weighed again with its
// neighbour row before and `after`, and with an ARP request of our own where
// the platform has one and a row stood before.
asio::awaitable<void> settle_presence(SweepResult& sweep, const PresenceContext& context, const RowStates& after);

}  // namespace zemvo::discovery
