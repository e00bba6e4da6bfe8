#include "platform/windows/neighbour_asks.hpp"

#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace zemvo::platform::windows {
namespace {

struct UnderWay {
    std::mutex m;
    std::map<std::string, std::shared_ptr<NeighbourAnswer>> asks;
};

// Never destroyed: a thread still waiting on the system when the process
// ends must find it there.
UnderWay& under_way() {
    static auto* u = new UnderWay;
    return *u;
}

}  // namespace

std::shared_ptr<const NeighbourAnswer> ask_once(const std::string& address, std::function<bool()> ask) {
    UnderWay& u = under_way();
    const std::lock_guard lock(u.m);
    if (const auto it = u.asks.find(address); it != u.asks.end()) return it->second;
    if (u.asks.size() >= most_asking) return nullptr;
    auto answer = std::make_shared<NeighbourAnswer>();
    try {
        // It waits for the lock until its entry is in.
        std::thread([&u, address, ask = std::move(ask), answer] {
            bool answered = false;
            try {
                answered = ask();
            } catch (...) {
            }
            answer->answered = answered;
            answer->finished = true;
            const std::lock_guard done(u.m);
            u.asks.erase(address);
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    u.asks.emplace(address, answer);
    return answer;
}

}  // namespace zemvo::platform::windows
