#pragma once
// The counting limiter: at most a fixed number of holders at once; the others
// wait their turn in order. Safe to share between threads and runtimes: a
// sweep keeps one for its own call, and the console probes of the whole
// process share another.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace zemvo::discovery {

class Limiter {
public:
    explicit Limiter(std::size_t permits) : free_(permits) {}
    Limiter(const Limiter&) = delete;
    Limiter& operator=(const Limiter&) = delete;

    class Permit {
    public:
        explicit Permit(Limiter* owner) : owner_(owner) {}
        Permit(Permit&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)) {}
        Permit& operator=(Permit&&) = delete;
        ~Permit() {
            if (owner_) owner_->release();
        }

    private:
        Limiter* owner_;
    };

    // Waits for a permit on the caller's own executor, so callers on any
    // runtime may share one limiter. A waiter destroyed while it waits gives
    // up its place (or passes on a permit it was just handed).
    asio::awaitable<Permit> acquire();

    std::size_t free_permits() const {
        const std::scoped_lock lock(mutex_);
        return free_;
    }

private:
    struct Waiter;
    void release();
    void release_locked();

    mutable std::mutex mutex_;
    std::size_t free_;
    std::deque<std::weak_ptr<Waiter>> queue_;
};

}  // namespace zemvo::discovery
