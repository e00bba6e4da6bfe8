#pragma once
// The questions a scan asks each device, over plain UDP and TCP sockets on
// the runtime (Asio, so Winsock meets them as well): every one bounded by a
// deadline, nothing left running after it, and whatever comes back read by
// the pure readers beside this file.
#include "discovery/block.hpp"
#include "discovery/fan_out.hpp"
#include "discovery/limiter.hpp"
#include "discovery/recognition/description.hpp"
#include "discovery/recognition/http_answer.hpp"
#include "discovery/recognition/netbios.hpp"
#include "discovery/recognition/ssdp.hpp"
#include "discovery/recognition/web_page.hpp"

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
// SSDP answers are spread over the MX second the search allows; a scan
// listens for all of it (and the time an answer takes to arrive), and for
// longer while the rest of it is still at work.
inline constexpr std::chrono::milliseconds ssdp_wait{1000};
inline constexpr std::chrono::milliseconds ssdp_travel{250};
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
    // The name answered to the copy of the reverse question sent to the
    // group. Every device on the link saw that question, so this name is
    // the weakest: any of them could have answered it "from" this address.
    std::string group_name;
    std::vector<std::string> service_types;  // "_ipp._tcp", ...
    std::string model;                       // TXT ty, else product
    std::string instance_name;               // the first service instance's own name, cleaned
};

// Asks `address` (on `port`) for its reverse name and the services it offers,
// then for those services' TXT, each question with a fresh random id from a
// socket of its own; only answers from `address` with that id, about its own
// name and services, are read. When `local_ip` is given, the reverse question
// also goes once to the mDNS group through that interface, from another
// socket with another id, so that answers come back by unicast; of those,
// only an answer from `address` repeating that id and question is read, and
// only its name (group_name).
asio::awaitable<MdnsFacts> ask_mdns(std::string address, std::string local_ip, Deadline deadline,
                                    std::uint16_t port = mdns_port);

// NetBIOS node status of `address`.
asio::awaitable<std::optional<NetbiosStatus>> ask_netbios(std::string address, Deadline deadline,
                                                          std::uint16_t port = netbios_port);

// One GET of `path` from `address`:`port` over plain HTTP/1.0 (a direct
// connection, never a proxy, no redirect followed), read as read_http_answer
// reads it; nothing for any failure or once `deadline` has passed.
asio::awaitable<std::optional<HttpAnswer>> fetch_http(std::string address, std::uint16_t port, std::string path,
                                                      std::string accept, Deadline deadline, std::size_t body_limit,
                                                      bool keep_head);

// The description served at `path` by `address`:`port`, read up to
// description_limit bytes of body; nothing for any failure, another status
// than 200, or a longer answer.
asio::awaitable<std::optional<DeviceDescription>> fetch_description(std::string address, std::uint16_t port,
                                                                    std::string path, Deadline deadline);

// The device's own page at "/" on `port`: its title (from the first
// web_page_limit bytes of a 200 answer), Server header and login realm.
asio::awaitable<std::optional<WebPage>> fetch_web_page(std::string address, std::uint16_t port, Deadline deadline);

// One SSDP search sent to `target` (the group, through `local_ip`'s
// interface); every answer from an address that `area` holds, whose
// LOCATION is that same address, has its description fetched (a few of each
// address at once, the rest in turn, as description_queue.hpp keeps them),
// each fetch, waiting or running, cut `fetch_window` after its answer.
// Answers are taken for ssdp_wait + ssdp_travel after the search,
// and beyond that for as long as `listening` holds (the rest of the scan is
// still at work); never past `deadline`. Keyed by address; an address's first
// description read wins.
asio::awaitable<std::map<std::string, DeviceDescription>> search_upnp(
    std::string local_ip, ScanArea area, Deadline deadline, std::string target = std::string(ssdp_group),
    std::uint16_t port = ssdp_port, std::shared_ptr<std::atomic<bool>> listening = nullptr,
    std::chrono::steady_clock::duration fetch_window = std::chrono::seconds(2));

}  // namespace zemvo::discovery
