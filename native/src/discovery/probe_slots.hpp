#pragma once
// The process-wide bound on console probes in flight. Each call keeps its own
// limiter of sweep_width; this one sits above all of them, so that many calls
// at once (a scan, a Check all, a page that asks again and again) wait their
// turn instead of running the process out of descriptors or the machine out of
// processes, which would make live devices look silent.
#include <asio/awaitable.hpp>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace zemvo::discovery {

// Two full sweeps: a scan and a Check all together never wait on it.
inline constexpr std::size_t console_probe_limit = 96;

class ProcessLimiter {
public:
    explicit ProcessLimiter(std::size_t permits) : free_(permits) {}
    ProcessLimiter(const ProcessLimiter&) = delete;
    ProcessLimiter& operator=(const ProcessLimiter&) = delete;

    class Permit {
    public:
        explicit Permit(ProcessLimiter* owner) : owner_(owner) {}
        Permit(Permit&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)) {}
        Permit& operator=(Permit&&) = delete;
        ~Permit() {
            if (owner_) owner_->release();
        }

    private:
        ProcessLimiter* owner_;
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

// The one limiter every console probe of this process goes through.
ProcessLimiter& console_probe_slots();

}  // namespace zemvo::discovery
