#include "bridge/dispatcher.hpp"

#include <gtest/gtest.h>

#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace zemvo {
namespace {

using namespace std::chrono_literals;

// A small table shaped like the real one: a synchronous command with three
// typed arguments, a task command with a string array, one that fails, one
// that throws.
struct Fixture {
    CommandTable table;
    Runtime runtime{2, 2};
    std::atomic<int> sync_runs{0};
    std::thread::id sync_thread;

    Fixture() {
        table.add_sync("open_browser",
                       {{"ip", ArgType::string}, {"browser", ArgType::string}, {"https", ArgType::boolean}},
                       [this](const Args& a) -> Answer {
                           ++sync_runs;
                           sync_thread = std::this_thread::get_id();
                           return Json::array({a.text(0), a.text(1), a.flag(2)});
                       });
        table.add_sync("open_terminal",
                       {{"kind", ArgType::string}, {"ip", ArgType::string}, {"user", ArgType::string}},
                       [this](const Args&) -> Answer {
                           ++sync_runs;
                           return fail("That IP address or user name cannot be used for a session.");
                       });
        table.add_sync("boom", {}, [](const Args&) -> Answer { throw std::runtime_error("bad"); });
        table.add_task("ping_hosts", {{"ips", ArgType::string_array}},
                       [](Args a, Runtime&) -> asio::awaitable<Answer> {
                           Json out = Json::array();
                           for (const auto& ip : a.texts(0)) out.push_back(Json::array({ip, false}));
                           co_return out;
                       });
        table.add_task("ping_device", {{"ip", ArgType::string}},
                       [](Args a, Runtime&) -> asio::awaitable<Answer> {
                           co_return Json{{"ip", a.text(0)}, {"thread_is_worker", true}};
                       });
    }

    // Dispatches and collects every answer given within a short wait, so a
    // second answer to one call would show up.
    std::vector<Answer> call(std::string_view name, Json args) {
        std::mutex m;
        std::vector<Answer> answers;
        std::promise<void> first;
        Dispatcher d(table, runtime);
        d.dispatch(name, std::move(args), [&](Answer a) {
            std::lock_guard lock(m);
            answers.push_back(std::move(a));
            if (answers.size() == 1) first.set_value();
        });
        EXPECT_EQ(first.get_future().wait_for(5s), std::future_status::ready) << name;
        std::this_thread::sleep_for(20ms);
        std::lock_guard lock(m);
        return answers;
    }
};

struct Case {
    const char* what;
    const char* name;
    const char* args;
    const char* value;  // JSON of the success value, or nullptr
    const char* error;  // error text, or nullptr
};

TEST(Dispatcher, AnswersEachCallExactlyOnceWithTheRightText) {
    const Case cases[] = {
        {"unknown name", "scan_network", "{}", nullptr, "Command scan_network not found"},
        {"name differs in case", "Open_browser", R"({"ip":"1.2.3.4","browser":"x","https":true})", nullptr,
         "Command Open_browser not found"},
        {"empty name", "", "{}", nullptr, "Command  not found"},
        {"all arguments", "open_browser", R"({"ip":"10.0.0.1","browser":"edge","https":false})",
         R"(["10.0.0.1","edge",false])", nullptr},
        {"extra members ignored", "open_browser",
         R"({"https":true,"zzz":1,"browser":"firefox","ip":"10.0.0.1"})", R"(["10.0.0.1","firefox",true])",
         nullptr},
        {"missing last key", "open_terminal", R"({"kind":"ssh","ip":"1.2.3.4"})", nullptr,
         "invalid args `user` for command `open_terminal`: command open_terminal missing required key user"},
        {"first missing key in reading order", "open_terminal", R"({"user":"x"})", nullptr,
         "invalid args `kind` for command `open_terminal`: command open_terminal missing required key kind"},
        {"arguments not an object", "open_terminal", "null", nullptr,
         "invalid args `kind` for command `open_terminal`: command open_terminal missing required key kind"},
        {"boolean given as string", "open_browser", R"({"ip":"1.2.3.4","browser":"x","https":"true"})", nullptr,
         "invalid args `https` for command `open_browser`: invalid type: string \"true\", expected a boolean"},
        {"string given as number", "open_browser", R"({"ip":5,"browser":"x","https":true})", nullptr,
         "invalid args `ip` for command `open_browser`: invalid type: integer `5`, expected a string"},
        {"null is not a string", "ping_device", R"({"ip":null})", nullptr,
         "invalid args `ip` for command `ping_device`: invalid type: null, expected a string"},
        {"command's own failure", "open_terminal", R"({"kind":"ssh","ip":"1.2.3.4","user":""})", nullptr,
         "That IP address or user name cannot be used for a session."},
        {"fault in a command", "boom", "{}", nullptr, "internal error: bad"},
        {"task with array", "ping_hosts", R"({"ips":["10.0.0.1","x"]})", R"([["10.0.0.1",false],["x",false]])",
         nullptr},
        {"task with empty array", "ping_hosts", R"({"ips":[]})", "[]", nullptr},
        {"task: array member of wrong type", "ping_hosts", R"({"ips":["10.0.0.1",7]})", nullptr,
         "invalid args `ips` for command `ping_hosts`: invalid type: integer `7`, expected a string"},
        {"task: not an array", "ping_hosts", R"({"ips":"10.0.0.1"})", nullptr,
         "invalid args `ips` for command `ping_hosts`: invalid type: string \"10.0.0.1\", expected a sequence"},
        {"task: missing key", "ping_device", "{}", nullptr,
         "invalid args `ip` for command `ping_device`: command ping_device missing required key ip"},
        {"task: extra member", "ping_device", R"({"ip":"1.2.3.4","other":"x"})",
         R"({"ip":"1.2.3.4","thread_is_worker":true})", nullptr},
    };
    Fixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answers = f.call(c.name, Json::parse(c.args));
        ASSERT_EQ(answers.size(), 1u);
        if (c.value) {
            ASSERT_TRUE(answers[0].has_value()) << answers[0].error();
            EXPECT_EQ(to_json_text(*answers[0]), c.value);
        } else {
            ASSERT_FALSE(answers[0].has_value()) << to_json_text(*answers[0]);
            EXPECT_EQ(answers[0].error(), c.error);
        }
    }
}

TEST(Dispatcher, ArgumentErrorStopsTheCommandFromRunning) {
    Fixture f;
    f.call("open_terminal", Json::parse(R"({"kind":"ssh","ip":"1.2.3.4"})"));
    f.call("open_browser", Json::parse(R"({"ip":"1.2.3.4","browser":"x","https":"yes"})"));
    EXPECT_EQ(f.sync_runs.load(), 0);
}

TEST(Dispatcher, SyncCommandsAnswerOnTheCallingThreadBeforeReturning) {
    Fixture f;
    Dispatcher d(f.table, f.runtime);
    bool answered = false;
    d.dispatch("open_browser", Json::parse(R"({"ip":"1.2.3.4","browser":"x","https":true})"),
               [&](Answer) { answered = true; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(f.sync_thread, std::this_thread::get_id());
}

TEST(Dispatcher, TaskCommandsRunOnWorkersAndSideBySide) {
    // Two calls of one task that each wait for the other: they only both finish
    // when the runtime runs them at the same time.
    CommandTable table;
    Runtime runtime{2, 1};
    std::promise<void> a_started, b_started;
    auto a_f = a_started.get_future().share();
    auto b_f = b_started.get_future().share();
    std::atomic<int> turn{0};
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> on_caller{false};
    table.add_task("scan_network", {}, [&](Args, Runtime&) -> asio::awaitable<Answer> {
        if (std::this_thread::get_id() == caller) on_caller = true;
        if (turn++ == 0) {
            a_started.set_value();
            b_f.wait_for(5s);
        } else {
            b_started.set_value();
            a_f.wait_for(5s);
        }
        co_return Json(true);
    });
    Dispatcher d(table, runtime);
    std::promise<Answer> first, second;
    d.dispatch("scan_network", Json::object(), [&](Answer x) { first.set_value(std::move(x)); });
    d.dispatch("scan_network", Json::object(), [&](Answer x) { second.set_value(std::move(x)); });
    auto f1 = first.get_future();
    auto f2 = second.get_future();
    ASSERT_EQ(f1.wait_for(3s), std::future_status::ready);
    ASSERT_EQ(f2.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(a_f.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(b_f.wait_for(0s), std::future_status::ready);
    EXPECT_FALSE(on_caller.load());
}

TEST(Dispatcher, TaskHandlersAreCalledInCallOrderOnTheCallingThread) {
    // What a handler does before its coroutine first suspends keeps the order
    // of the calls (an export taking its place in its file's line); the
    // coroutine itself runs on a worker.
    CommandTable table;
    Runtime runtime{2, 1};
    const auto caller = std::this_thread::get_id();
    std::vector<std::string> called;
    std::atomic<bool> called_elsewhere{false}, body_on_caller{false};
    table.add_task("ping_device", {{"ip", ArgType::string}}, [&](Args a, Runtime&) {
        if (std::this_thread::get_id() != caller) called_elsewhere = true;
        called.push_back(a.text(0));
        return [](std::thread::id c, std::atomic<bool>& on_caller) -> asio::awaitable<Answer> {
            if (std::this_thread::get_id() == c) on_caller = true;
            co_return Json(true);
        }(caller, body_on_caller);
    });
    Dispatcher d(table, runtime);
    std::vector<std::promise<Answer>> answers(20);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        d.dispatch("ping_device", Json{{"ip", std::to_string(i)}}, [&, i](Answer x) { answers[i].set_value(std::move(x)); });
    }
    for (auto& a : answers) ASSERT_EQ(a.get_future().wait_for(5s), std::future_status::ready);
    std::vector<std::string> want;
    for (std::size_t i = 0; i < answers.size(); ++i) want.push_back(std::to_string(i));
    EXPECT_EQ(called, want);
    EXPECT_FALSE(called_elsewhere.load());
    EXPECT_FALSE(body_on_caller.load());
}

}  // namespace
}  // namespace zemvo
