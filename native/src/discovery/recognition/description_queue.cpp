#include "discovery/recognition/description_queue.hpp"

#include <algorithm>

namespace zemvo::discovery {

std::vector<DescriptionQueue::Fetch> DescriptionQueue::offer(Fetch fetch, Time now) {
    if (fetch.until <= now) return {};
    Sender& s = senders_[fetch.sender];
    if (s.description) return {};
    const bool known = std::find(s.running.begin(), s.running.end(), fetch.location) != s.running.end() ||
                       std::any_of(s.waiting.begin(), s.waiting.end(),
                                   [&](const Fetch& w) { return w.location == fetch.location; });
    if (known) return {};
    if (room(s)) {
        s.running.push_back(fetch.location);
        ++running_;
        return {std::move(fetch)};
    }
    if (s.waiting.size() < waiting_per_sender && waiting_ < most_waiting) {
        s.waiting.push_back(std::move(fetch));
        ++waiting_;
    }
    return {};
}

std::vector<DescriptionQueue::Fetch> DescriptionQueue::finished(const Fetch& fetch,
                                                                std::optional<DeviceDescription> description,
                                                                Time now) {
    Sender& s = senders_[fetch.sender];
    if (const auto it = std::find(s.running.begin(), s.running.end(), fetch.location); it != s.running.end()) {
        s.running.erase(it);
        --running_;
    }
    if (description && !s.description) {
        s.description = std::move(description);
        waiting_ -= s.waiting.size();
        s.waiting.clear();
    }
    return next(now);
}

std::vector<DescriptionQueue::Fetch> DescriptionQueue::next(Time now) {
    std::vector<Fetch> start;
    for (auto& [sender, s] : senders_) {
        while (!s.waiting.empty() && room(s)) {
            Fetch f = std::move(s.waiting.front());
            s.waiting.pop_front();
            --waiting_;
            if (f.until <= now) continue;
            s.running.push_back(f.location);
            ++running_;
            start.push_back(std::move(f));
        }
    }
    return start;
}

std::map<std::string, DeviceDescription> DescriptionQueue::take_found() {
    std::map<std::string, DeviceDescription> found;
    for (auto& [sender, s] : senders_) {
        if (s.description) found.emplace(sender, std::move(*s.description));
    }
    return found;
}

}  // namespace zemvo::discovery
