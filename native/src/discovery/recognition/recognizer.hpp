#pragma once
// What a scan learns from each device beyond its addresses: one book of the
// questions asked about each address (its reverse lookup, mDNS, NetBIOS, open
// ports and its own web page), started the moment the device becomes known
// (its echo came back, its neighbour row was read), so that they run while
// the scan is still sweeping, and collected in the scan's own order at its
// end. The reverse lookup is a blocking call and gets a thread of its own
// the moment it is asked; the others are Asio sockets of their own and need
// no thread at all.
#include "discovery/fan_out.hpp"
#include "discovery/host_name.hpp"
#include "discovery/recognition/asking.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zemvo::discovery {

// The ports whose web page is read, in this order, the first that answers.
inline constexpr std::array<std::uint16_t, 2> web_ports{80, 8080};

// How many connection checks one scan keeps in flight.
inline constexpr std::size_t connects_in_flight = 128;

struct Recognition {
    std::string reverse_name;  // empty when the lookup failed or ran out of its name_wait
    MdnsFacts mdns;
    std::optional<NetbiosStatus> netbios;
    std::vector<std::uint16_t> services;
    std::optional<WebPage> web;  // asked when port 80 or 8080 is open
};

class Recognizer {
public:
    // `local_ip` is the interface multicast questions leave through; `area`
    // the block whose devices are read. `window` bounds each
    // device's questions from their start; the reverse lookup, run by
    // `start_blocking` with `resolve`, has its own name_wait from the moment
    // its call begins (see lookup_host_name).
    Recognizer(asio::any_io_executor ex, BlockingStarter start_blocking, std::string local_ip, ScanArea area,
               std::chrono::steady_clock::duration window, NameResolver resolve = reverse_name);

    // The one SSDP search of the scan.
    void start_search();
    // Starts the questions about `address` unless started already. Any thread.
    void start(const std::string& address);

    // Each address's answers once its questions have ended (starting them if
    // nobody has); each collected once.
    asio::awaitable<Recognition> collect(const std::string& address);
    // The UPnP description `address` served, once the search has ended. The
    // first call ends the search's listening: ask once everything else of
    // the scan is in.
    asio::awaitable<std::optional<DeviceDescription>> description(const std::string& address);

private:
    struct Slot;
    struct Search;
    std::shared_ptr<Slot> slot_for(const std::string& address);

    asio::any_io_executor ex_;
    BlockingStarter start_blocking_;
    NameResolver resolve_;
    std::string local_ip_;
    ScanArea area_;
    std::chrono::steady_clock::duration window_;
    std::shared_ptr<Limiter> limiter_;
    std::shared_ptr<Search> search_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Slot>> started_;
};

}  // namespace zemvo::discovery
