#pragma once
// The one rule for "is the device at this address here?", shared by the scan,
// the quick check of many addresses and the four-echo report. Pure: it weighs
// evidence that the probes gathered at the edges.
#include "discovery/block.hpp"
#include "platform/network.hpp"

#include <optional>
#include <span>
#include <string_view>

namespace zemvo::discovery {

// What a TCP connection attempt got back: nothing, a refusal (a reset or
// an ICMP port-unreachable), or the connection.
enum class TcpAnswer { none, refused, accepted };

struct Evidence {
    // An echo reply that passed the echo checks (a forged or stray reply is
    // never counted as one).
    bool echo = false;
    TcpAnswer tcp = TcpAnswer::none;
    // The address lies in this computer's own block. Only there does a
    // refusal come from the device itself: beyond it, a router on the way
    // refuses for addresses nobody holds, so only an accepted connection
    // counts.
    bool local_block = false;
    // The address's neighbour row just before the probes went out and just
    // after they ended; nothing where the table had none.
    std::optional<platform::NeighbourState> row_before, row_after;
    // An ARP request of this computer's own (platform::ask_neighbour).
    std::optional<bool> own_request;
};

// Addresses that name no single device, so that nothing said from or about
// them counts: anything but dotted decimal, multicast (224.0.0.0/4), the
// limited broadcast, and the network and broadcast addresses of the
// narrowest of `networks` that holds the address (this computer's own
// networks, whose real size is known); of an address on none of them, those
// of the /24 around it, the only size a guess can go by.
bool names_no_device(std::string_view address, std::span<const Block> networks);

// The neighbour table vouches for the device: its row is REACHABLE after the
// probes, whether they brought it there or the kernel confirmed it within
// its last reachable time (half a minute on a default system) and it has
// not lapsed since. A row STALE (or DELAY, PROBE) after the probes is the
// table's memory, not an answer; a row that appeared with no state word
// (`arp -a`) was resolved by the probe. Without privilege a REACHABLE row
// cannot be asked again, and a device that drops echo and TCP alike would
// otherwise read as gone whenever an earlier call had just confirmed it.
bool probe_resolved(std::optional<platform::NeighbourState> before, std::optional<platform::NeighbourState> after);

// Present: an echo reply, an ARP answer to our own probe or request, or a TCP
// answer (beyond the local block, an accepted connection only); never for an
// address that names no device.
bool is_present(std::string_view address, const Evidence& evidence, std::span<const Block> networks);

// A public address: one the internet routes, outside every block that the
// address registry sets aside for private networks, this computer, links,
// carriers' own networks, documentation and tests.
bool is_public_address(std::string_view address);

// Whether the presence probe also knocks on TCP ports of `address`. In the
// local block (`local_block`: an area of this computer's own holds it), only where a neighbour row stood before the probes (where none
// stood, the echo's own ARP question shows in the table afterwards, and TCP
// could learn nothing more). Beyond it, for every address but a public one: a
// user who puts a server of the internet on the map has not asked for its
// ports to be tried.
bool wants_tcp(std::string_view address, bool local_block, bool row_before, std::span<const Block> networks);

}  // namespace zemvo::discovery
