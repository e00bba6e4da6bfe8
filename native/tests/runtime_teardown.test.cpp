// Tearing the runtime down while its threads still run: a task on the workers
// that posts to the blocking pool after the runtime was asked to go must find
// that pool still there. This file is also built alone under AddressSanitizer
// (zemvo_runtime_asan), where a pool destroyed too early is reported.
#include "bridge/runtime.hpp"

#include <asio/post.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace zemvo {
namespace {

TEST(RuntimeTeardown, APostFromAWorkerAfterTheRuntimeWasAskedToGoTouchesNoFreedPool) {
    // Table: how long the worker keeps running after destruction began.
    for (const auto linger : {std::chrono::milliseconds(0), std::chrono::milliseconds(50),
                              std::chrono::milliseconds(300)}) {
        std::atomic<bool> posted{false};
        std::promise<void> running;
        auto runtime = std::make_unique<Runtime>(1, 1);
        Runtime* rt = runtime.get();
        asio::post(rt->executor(), [&, rt, linger] {
            running.set_value();
            std::this_thread::sleep_for(linger);
            // The blocking pool has been stopped by now: what is posted never
            // runs, but the pool must still exist to be told.
            asio::post(rt->blocking_executor(), [] {});
            posted = true;
        });
        running.get_future().wait();
        runtime.reset();
        EXPECT_TRUE(posted) << "the workers are joined before the runtime is gone (linger " << linger.count() << " ms)";
    }
}

TEST(RuntimeTeardown, WorkStillQueuedIsAbandoned) {
    std::atomic<int> ran{0};
    std::promise<void> running;
    std::promise<void> release;
    {
        Runtime runtime(1, 1);
        asio::post(runtime.executor(), [&] {
            running.set_value();
            release.get_future().wait();
            ran += 1;
        });
        running.get_future().wait();
        for (int i = 0; i < 5; ++i) asio::post(runtime.executor(), [&] { ran += 10; });
        runtime.stop();
        release.set_value();
    }
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace zemvo
