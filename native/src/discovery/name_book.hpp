#pragma once
// Name lookups started the moment a device becomes known (its echo came
// back, its neighbour row was read), so that they run while the scan is still
// sweeping, and collected in the scan's own order at its end. Each question
// runs in its own task with its own window: the reverse lookup is a blocking
// call, so it gets a thread of its own the moment it is asked; a question
// asked over an Asio socket of its own needs no thread at all and fits
// beside it the same way, one task per device and question.
#include "discovery/host_name.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zemvo::discovery {

class NameBook {
public:
    // Lookups run by `start` (see lookup_host_name), or on the `blocking` pool.
    NameBook(asio::any_io_executor ex, BlockingStarter start, NameResolver resolve = reverse_name);
    NameBook(asio::any_io_executor ex, asio::any_io_executor blocking, NameResolver resolve = reverse_name);

    // Starts the lookup of `address` unless it has been started already. Safe
    // from any thread.
    void start(const std::string& address);

    // The looked-up name (empty when the lookup failed or ran out of its own
    // name_wait, counted from the moment its call began), starting the lookup
    // if nobody has.
    // Each address is collected once.
    asio::awaitable<std::string> collect(const std::string& address);

private:
    struct Slot;
    std::shared_ptr<Slot> slot_for(const std::string& address);

    asio::any_io_executor ex_;
    BlockingStarter start_;
    NameResolver resolve_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Slot>> started_;
};

}  // namespace zemvo::discovery
