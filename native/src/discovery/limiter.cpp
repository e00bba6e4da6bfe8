#include "discovery/limiter.hpp"

#include <asio/experimental/concurrent_channel.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace zemvo::discovery {

struct Limiter::Waiter {
    explicit Waiter(asio::any_io_executor ex) : wake(std::move(ex), 1) {}
    asio::experimental::concurrent_channel<void(asio::error_code, int)> wake;
    bool granted = false;  // guarded by the limiter's mutex
    bool gone = false;
};

asio::awaitable<Limiter::Permit> Limiter::acquire() {
    auto ex = co_await asio::this_coro::executor;
    auto waiter = std::make_shared<Waiter>(ex);
    {
        const std::scoped_lock lock(mutex_);
        if (free_ > 0) {
            --free_;
            co_return Permit(this);
        }
        queue_.push_back(waiter);
    }
    struct Leave {
        Limiter* self;
        std::shared_ptr<Waiter> waiter;
        bool taken = false;
        ~Leave() {
            if (taken) return;
            const std::scoped_lock lock(self->mutex_);
            waiter->gone = true;
            if (waiter->granted) self->release_locked();
        }
    } leave{this, waiter};
    co_await waiter->wake.async_receive(asio::use_awaitable);
    leave.taken = true;
    co_return Permit(this);
}

void Limiter::release() {
    const std::scoped_lock lock(mutex_);
    release_locked();
}

void Limiter::release_locked() {
    while (!queue_.empty()) {
        auto next = queue_.front().lock();
        queue_.pop_front();
        if (!next || next->gone) continue;
        next->granted = true;
        next->wake.try_send(asio::error_code{}, 0);
        return;
    }
    ++free_;
}

}  // namespace zemvo::discovery
