#include "platform/process.hpp"

#include "support/run_task.hpp"
#include "windows/windows_support.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

namespace zemvo::platform {
namespace {

using namespace std::chrono_literals;
using test_support::run_task;
using test_support::running_after_settling;

TEST(WindowsCaptureOutput, GivesStandardOutputAndDropsStandardError) {
    Runtime rt(2, 1);
    struct Case {
        ToolCall call;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {{"cmd", {"/C", "echo out"}, 20s}, "out\r\n"},
        {{"cmd", {"/C", "echo err 1>&2"}, 20s}, ""},
        // A failing exit code still gives what was printed.
        {{"cmd", {"/C", "echo partial & exit 3"}, 20s}, "partial \r\n"},
        {{"zemvo-no-such-tool", {}, 20s}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_task(rt, capture_output(c.call)), c.out) << (c.call.args.empty() ? c.call.program : c.call.args.back());
    }
}

TEST(WindowsCaptureOutput, KillsTheToolAndWhatItStartedAtTheDeadline) {
    Runtime rt(2, 1);
    ASSERT_EQ(running_after_settling(L"ping.exe"), 0);
    // cmd starts ping, which would run for a minute.
    const auto out = run_task(rt, capture_output({"cmd", {"/C", "ping -n 60 127.0.0.1"}, 2s}));
    EXPECT_EQ(out, std::nullopt);
    EXPECT_EQ(running_after_settling(L"ping.exe"), 0);
    EXPECT_EQ(running_after_settling(L"cmd.exe"), 0);
}

TEST(WindowsCaptureOutput, LeavesNoChildWhenTheWaitingTaskIsDestroyed) {
    ASSERT_EQ(running_after_settling(L"ping.exe"), 0);
    {
        Runtime rt(2, 1);
        asio::co_spawn(rt.executor(), capture_output({"cmd", {"/C", "ping -n 60 127.0.0.1"}, 60s}), asio::detached);
        // Until the tool runs, then the runtime ends with the call unfinished.
        for (int i = 0; i < 200 && test_support::running(L"ping.exe") == 0; ++i) ::Sleep(50);
        ASSERT_EQ(test_support::running(L"ping.exe"), 1);
    }
    EXPECT_EQ(running_after_settling(L"ping.exe"), 0);
}

}  // namespace
}  // namespace zemvo::platform
