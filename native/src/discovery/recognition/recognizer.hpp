#pragma once
// What a scan learns from each device beyond its addresses: the questions of
// asking.hpp started the moment a device is known, beside its reverse lookup,
// and all ended by the same name window.
#include "discovery/fan_out.hpp"
#include "discovery/recognition/asking.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zemvo::discovery {

// How many connection checks one scan keeps in flight.
inline constexpr std::size_t connects_in_flight = 128;

struct Recognition {
    MdnsFacts mdns;
    std::optional<NetbiosStatus> netbios;
    std::vector<std::uint16_t> services;
};

class Recognizer {
public:
    // `local_ip` is the interface multicast questions leave through; `prefix`
    // ("192.0.2.") the subnet whose devices are read. `window` bounds each
    // device's questions from their start.
    Recognizer(asio::any_io_executor ex, std::string local_ip, std::string prefix,
               std::chrono::steady_clock::duration window);

    // The one SSDP search of the scan.
    void start_search();
    // Starts the questions to `address` unless started already. Any thread.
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
    std::string local_ip_, prefix_;
    std::chrono::steady_clock::duration window_;
    std::shared_ptr<Limiter> limiter_;
    std::shared_ptr<Search> search_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Slot>> started_;
};

}  // namespace zemvo::discovery
