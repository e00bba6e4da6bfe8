#include "discovery/limiter.hpp"

#include "bridge/runtime.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <future>

namespace zemvo::discovery {
namespace {

using namespace std::chrono_literals;

asio::awaitable<void> sleep_for(std::chrono::milliseconds d) {
    asio::steady_timer t(co_await asio::this_coro::executor, d);
    co_await t.async_wait(asio::use_awaitable);
}

TEST(Limiter, BoundsHoldersAcrossRuntimesAndHandsEveryPermitBack) {
    Limiter limiter(5);
    Runtime first(2, 1), second(2, 1);
    std::atomic<int> inside{0}, peak{0}, done{0};
    std::promise<void> all_done;
    constexpr int tasks = 60;
    auto task = [&]() -> asio::awaitable<void> {
        const auto permit = co_await limiter.acquire();
        const int now = ++inside;
        for (int seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        co_await sleep_for(2ms);
        --inside;
    };
    for (int i = 0; i < tasks; ++i) {
        asio::co_spawn(i % 2 ? first.executor() : second.executor(), task(), [&](std::exception_ptr) {
            if (++done == tasks) all_done.set_value();
        });
    }
    ASSERT_EQ(all_done.get_future().wait_for(60s), std::future_status::ready);
    EXPECT_EQ(peak.load(), 5);
    EXPECT_EQ(limiter.free_permits(), 5u);
}

}  // namespace
}  // namespace zemvo::discovery
