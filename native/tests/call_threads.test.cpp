// Threads made per blocking call: bounded, ended when idle, stopped cleanly.
#include "bridge/call_threads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zemvo {
namespace {

using namespace std::chrono_literals;

TEST(CallThreads, RunsEveryCallWithAtMostTheLimitAtOnceAndKeepsNoIdleThread) {
    CallThreads threads(4);
    std::atomic<int> now{0}, most{0}, done{0};
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(threads.post([&] {
            const int n = ++now;
            int seen = most.load();
            while (n > seen && !most.compare_exchange_weak(seen, n)) {
            }
            std::this_thread::sleep_for(10ms);
            --now;
            ++done;
        }));
    }
    for (int i = 0; i < 500 && threads.running() > 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(done.load(), 40);
    EXPECT_LE(most.load(), 4);
    EXPECT_GT(most.load(), 1);
    EXPECT_EQ(threads.running(), 0u);
}

TEST(CallThreads, CallsStartAtOnceBelowTheLimit) {
    CallThreads threads(8);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> started{0};
    for (int i = 0; i < 8; ++i) threads.post([&, released] {
        ++started;
        released.wait();
    });
    // All eight are inside their call together, none waiting for another.
    for (int i = 0; i < 500 && started.load() < 8; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(started.load(), 8);
    release.set_value();
}

TEST(CallThreads, AfterStopNewCallsAreRefusedAndWaitingOnesDropped) {
    std::atomic<int> ran{0};
    {
        CallThreads threads(1);
        std::promise<void> release;
        auto released = release.get_future().share();
        threads.post([released] { released.wait(); });
        threads.post([&] { ++ran; });  // waits behind the first
        threads.stop();
        EXPECT_FALSE(threads.post([&] { ++ran; }));
        release.set_value();
    }  // joins the running call
    EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace zemvo
