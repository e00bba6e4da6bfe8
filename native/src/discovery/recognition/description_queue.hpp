#pragma once
// Which UPnP descriptions an SSDP search fetches, and when. Any device on the
// link can send answers "from" another's address, pointing at a port of it
// where nothing serves: such a location fails at once and must not use up
// what the true answer, a moment later, needs. So only the fetches running
// now are counted, the rest of the locations wait their turn, and a sender is
// done once one of its descriptions has been read. Bounded in time (each fetch,
// waiting or running, ends by its own `until`) and in memory (few wait per
// sender and in all). Pure bookkeeping: the caller runs the fetches and holds
// a lock around each call.
#include "discovery/recognition/description.hpp"
#include "discovery/recognition/ssdp.hpp"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zemvo::discovery {

class DescriptionQueue {
public:
    using Time = std::chrono::steady_clock::time_point;

    static constexpr std::size_t running_per_sender = 3, most_running = 32;
    static constexpr std::size_t waiting_per_sender = 16, most_waiting = 256;

    struct Fetch {
        std::string sender;    // the address the answer came from
        std::string location;  // as the answer gave it
        DescriptionAddress where;
        Time until;            // its answer's fetch window ends, or the search's deadline
    };

    // An answer's location: the fetches to start now (this one, or none while
    // it waits or when it is passed over: its sender is described already, the
    // same location runs or waits, or no more may wait).
    std::vector<Fetch> offer(Fetch fetch, Time now);

    // `fetch` has ended, with the description it read, if any: the fetches to
    // start now. A waiting fetch whose `until` has passed is dropped unstarted.
    std::vector<Fetch> finished(const Fetch& fetch, std::optional<DeviceDescription> description, Time now);

    // Nothing runs and nothing waits.
    bool idle() const { return running_ == 0 && waiting_ == 0; }

    // Each described sender's first description read.
    std::map<std::string, DeviceDescription> take_found();

private:
    struct Sender {
        std::vector<std::string> running;  // locations
        std::deque<Fetch> waiting;
        std::optional<DeviceDescription> description;
    };

    std::vector<Fetch> next(Time now);
    bool room(const Sender& s) const { return s.running.size() < running_per_sender && running_ < most_running; }

    std::map<std::string, Sender> senders_;
    std::size_t running_ = 0, waiting_ = 0;
};

}  // namespace zemvo::discovery
