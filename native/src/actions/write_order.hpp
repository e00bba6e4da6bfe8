#pragma once
// Exports of one file land in the order the page asked for them. Each export
// waits on a pool of several threads, so two quick ones of the same file
// would otherwise race, and the older content could be the one left on disk.
#include "bridge/answer.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace zemvo::actions {

class WriteOrder {
public:
    using Ticket = std::uint64_t;

    // A write's place in the file's line, taken when the call arrives.
    Ticket take(const std::string& file);

    // Runs `write` for the holder of `ticket`, never at the same time as
    // another write of `file`. When a write asked for later has already
    // landed, this one is passed over (its content is older than what is on
    // disk) and answers what that later write answered. A write that failed
    // has not landed.
    Answer write(const std::string& file, Ticket ticket, const std::function<Answer()>& write);

private:
    struct File {
        std::mutex writing;
        Ticket taken = 0;
        Ticket landed = 0;
        Answer landed_answer;
    };
    File& file(const std::string& name);

    std::mutex mutex_;
    std::map<std::string, File> files_;  // nodes stay put while others are added
};

}  // namespace zemvo::actions
