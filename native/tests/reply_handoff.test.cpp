// A call's pending reply (in the program: WebKit's reply and its script
// context) must be released on the main loop, never on the worker that
// answered, whether the main loop delivers before or after the worker lets go
// of its responder. Here the worker is a real thread and the main loop is
// this test's thread, pumped with a deadline so that nothing can hang.
#include "shell/reply_handoff.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zemvo {
namespace {

using namespace std::chrono_literals;
constexpr auto kDeadline = 10s;

// Stands in for the pending reply: remembers the thread its release ran on.
struct ReleaseRecord {
    std::mutex mutex;
    std::optional<std::thread::id> thread;
    int releases = 0;
};

struct Pending {
    ReleaseRecord* record;
    ~Pending() {
        std::lock_guard lock(record->mutex);
        record->thread = std::this_thread::get_id();
        record->releases += 1;
    }
};

// Jobs queued from any thread, run (and destroyed) on the thread that pumps.
class MainLoop {
public:
    void queue(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_all();
    }

    // Runs one job; false when none came before the deadline.
    bool run_one(std::chrono::steady_clock::duration within) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, within, [&] { return !jobs_.empty(); })) return false;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

enum class Order { DeliveredBeforeTheWorkerLetsGo, DeliveredAfterTheWorkerLetGo };

struct Outcome {
    bool delivered = false;
    std::optional<Answer> answer;
    std::optional<std::thread::id> released_on;
    int releases = 0;
};

Outcome run(Order order) {
    ReleaseRecord record;
    MainLoop main;
    Outcome out;

    Responder respond = shell::hand_over(std::shared_ptr<Pending>(new Pending{&record}),
                                         [&main, &out](std::shared_ptr<Pending> p, Answer a) {
                                             main.queue([&out, p = std::move(p), a = std::move(a)] {
                                                 out.delivered = true;
                                                 out.answer = a;
                                             });
                                         });

    std::promise<void> answered;
    std::promise<void> delivered;
    std::promise<void> let_go;
    std::thread worker([&, respond = std::move(respond), delivered = delivered.get_future()]() mutable {
        respond(Json("pong"));
        answered.set_value();
        if (order == Order::DeliveredBeforeTheWorkerLetsGo) delivered.wait_for(kDeadline);
        respond = nullptr;  // the worker's handler, and whatever it holds, goes here
        let_go.set_value();
    });

    auto answered_f = answered.get_future();
    auto let_go_f = let_go.get_future();
    if (answered_f.wait_for(kDeadline) == std::future_status::ready) {
        if (order == Order::DeliveredAfterTheWorkerLetGo) let_go_f.wait_for(kDeadline);
        main.run_one(kDeadline);
        delivered.set_value();
    }
    worker.join();

    std::lock_guard lock(record.mutex);
    out.released_on = record.thread;
    out.releases = record.releases;
    return out;
}

TEST(ReplyHandoff, TheLastReleaseHappensOnTheMainLoopWhicheverSideFinishesFirst) {
    for (const Order order : {Order::DeliveredBeforeTheWorkerLetsGo, Order::DeliveredAfterTheWorkerLetGo}) {
        const bool before = order == Order::DeliveredBeforeTheWorkerLetsGo;
        SCOPED_TRACE(before ? "delivered before the worker lets go" : "delivered after the worker let go");
        const Outcome out = run(order);
        EXPECT_TRUE(out.delivered);
        EXPECT_EQ(out.answer, Answer(Json("pong")));
        EXPECT_EQ(out.releases, 1);
        ASSERT_TRUE(out.released_on.has_value()) << "the pending reply was never released";
        EXPECT_EQ(*out.released_on, std::this_thread::get_id()) << "released on the worker";
    }
}

}  // namespace
}  // namespace zemvo
