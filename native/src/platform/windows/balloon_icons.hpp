#pragma once
// Which of the notifier's icons are up: one per balloon, each there only
// while its own balloon is, so that the end of one balloon (clicked, timed
// out or closed) never takes another with it. Pure bookkeeping; the notifier
// adds and deletes the icons themselves.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>

namespace zemvo::platform::windows {

class BalloonIcons {
public:
    // More than `most` at once are not waited on: the oldest goes, so a shell
    // that never says that a balloon went leaves no more icons than that.
    explicit BalloonIcons(std::size_t most) : most_(most) {}

    // The id for the next balloon's icon: 1 to 0xFFFF, as the shell's event
    // gives only a word of it back.
    unsigned next_id() {
        last_ = last_ % 0xFFFF + 1;
        return last_;
    }

    // The icon `id` is up; the one to delete to stay within the bound, if any.
    std::optional<unsigned> shown(unsigned id) {
        up_.push_back(id);
        if (up_.size() <= most_) return std::nullopt;
        const unsigned oldest = up_.front();
        up_.pop_front();
        return oldest;
    }

    // The balloon of `id` went: true when that icon was one of ours still up
    // (then it is to be deleted).
    bool gone(unsigned id) {
        const auto it = std::find(up_.begin(), up_.end(), id);
        if (it == up_.end()) return false;
        up_.erase(it);
        return true;
    }

    const std::deque<unsigned>& up() const { return up_; }

private:
    std::size_t most_;
    unsigned last_ = 0;
    std::deque<unsigned> up_;  // oldest first
};

}  // namespace zemvo::platform::windows
