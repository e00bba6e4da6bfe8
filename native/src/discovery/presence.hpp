#pragma once
// The one rule for "is the device at this address here?", shared by the scan,
// the quick check of many addresses and the four-echo report. Pure: it weighs
// evidence that the probes gathered at the edges.
#include "platform/network.hpp"

#include <optional>
#include <string_view>

namespace zemvo::discovery {

struct Evidence {
    // An echo reply that passed the echo checks (a forged or stray reply is
    // never counted as one).
    bool echo = false;
    // A TCP answer: the connection was accepted or refused (SYN-ACK or RST).
    bool tcp = false;
    // The address's neighbour row just before the probes went out and just
    // after they ended; nothing where the table had none.
    std::optional<platform::NeighbourState> row_before, row_after;
    // An ARP request of this computer's own (platform::ask_neighbour).
    std::optional<bool> own_request;
};

// Addresses that name no single device, so that nothing said from or about
// them counts: anything but dotted decimal, multicast (224.0.0.0/4), the
// limited broadcast, and the network and broadcast addresses of a /24.
bool names_no_device(std::string_view address);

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
// answer; never for an address that names no device.
bool is_present(std::string_view address, const Evidence& evidence);

}  // namespace zemvo::discovery
