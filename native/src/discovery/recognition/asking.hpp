#pragma once
// The questions a scan asks each device, over plain UDP and TCP sockets on
// the runtime (Asio, so Winsock meets them as well): every one bounded by a
// deadline, nothing left running after it, and whatever comes back read by
// the pure readers beside this file.
#include "discovery/fan_out.hpp"
#include "discovery/limiter.hpp"
#include "discovery/recognition/description.hpp"
#include "discovery/recognition/netbios.hpp"
#include "discovery/recognition/ssdp.hpp"

#include <asio/awaitable.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zemvo::discovery {

using Deadline = std::chrono::steady_clock::time_point;

inline constexpr std::array<std::uint16_t, 18> service_ports{21,  22,  23,   80,   139,  443,  445,  515,  554,
                                                             631, 3389, 5000, 8008, 8009, 8080, 8443, 9100, 62078};
inline constexpr std::chrono::milliseconds connect_wait{400};
// A device that has said nothing by then is taken to say nothing at all:
// mDNS and NetBIOS answer a direct question at once, and the scan must not
// wait on every silent device for longer than its own sweep takes.
inline constexpr std::chrono::milliseconds quiet_wait{400};
// SSDP answers are spread over the MX second the search allows. A scan
// listens for as long as the rest of it is at work, no longer: its answer
// must not wait on devices that are slow to say what they are.
inline constexpr std::chrono::milliseconds ssdp_wait{1000};
inline constexpr std::uint16_t mdns_port = 5353;
inline constexpr std::string_view mdns_group = "224.0.0.251";

// The ports of `ports` (ascending) that accept a TCP connection: connect
// only, nothing sent, closed at once; each attempt cut at connect_wait or the
// deadline, and at most as many at once as `limiter` allows (shared by every
// device of a scan). An attempt that has not started by the deadline counts
// as closed.
asio::awaitable<std::vector<std::uint16_t>> open_services(std::string address, std::shared_ptr<Limiter> limiter,
                                                          Deadline deadline,
                                                          std::span<const std::uint16_t> ports = service_ports);

struct MdnsFacts {
    std::string host_name;                   // cleaned, without ".local"
    std::vector<std::string> service_types;  // "_ipp._tcp", ...
    std::string model;                       // TXT ty, else product
    std::string instance_name;               // the first service instance's own name, cleaned
};

// Asks `address` (on `port`) for its reverse name and the services it offers,
// then for those services' TXT. When `local_ip` is given, the reverse
// question also goes once to the mDNS group through that interface, from the
// same ephemeral port, so that answers come back by unicast. Only answers
// from `address`, about its own name and services, are read.
asio::awaitable<MdnsFacts> ask_mdns(std::string address, std::string local_ip, Deadline deadline,
                                    std::uint16_t port = mdns_port);

// NetBIOS node status of `address`.
asio::awaitable<std::optional<NetbiosStatus>> ask_netbios(std::string address, Deadline deadline,
                                                          std::uint16_t port = netbios_port);

// The description served at `path` by `address`:`port` over plain HTTP (a
// direct connection, never a proxy), read up to description_limit bytes of
// body; nothing for any failure or a longer answer.
asio::awaitable<std::optional<DeviceDescription>> fetch_description(std::string address, std::uint16_t port,
                                                                    std::string path, Deadline deadline);

// One SSDP search sent to `target` (the group, through `local_ip`'s
// interface); every answer from an address that starts with `prefix`, whose
// LOCATION is that same address, has its description fetched, each fetch cut
// `fetch_window` after its answer. Answers are taken for as long as
// `listening` holds (the rest of the scan is still at work), or, without it,
// for ssdp_wait; never past `deadline`. Keyed by address.
asio::awaitable<std::map<std::string, DeviceDescription>> search_upnp(
    std::string local_ip, std::string prefix, Deadline deadline, std::string target = std::string(ssdp_group),
    std::uint16_t port = ssdp_port, std::shared_ptr<std::atomic<bool>> listening = nullptr,
    std::chrono::steady_clock::duration fetch_window = std::chrono::seconds(2));

}  // namespace zemvo::discovery
