#include "discovery/console_tool.hpp"

#include "support/run_task.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemvo::discovery {
namespace {

using namespace std::chrono_literals;
using platform::ToolCall;
using zemvo::test_support::run_task;
namespace fs = std::filesystem;

std::size_t open_descriptors() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A scratch folder for pid files and pipes, removed after the test.
struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("zemvo-tool-" + std::to_string(::getpid()));
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

pid_t wait_for_pid_file(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

// Gone for good: no such process (a zombie would still answer kill 0).
bool reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Not running any more: gone, or a zombie left to whoever adopted it.
bool not_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pid_text, name, state;
    return !(stat >> pid_text >> name >> state) || state == "Z";
}

TEST(RunConsoleTool, GivesStandardOutputAsUtf8WhateverTheExitCode) {
    struct Case {
        const char* what;
        ToolCall call;
        std::string output;
    };
    const Case cases[] = {
        {"missing tool", {"zemvo-no-such-tool", {"-a"}, 5s}, ""},
        {"prints nothing", {"true", {}, 5s}, ""},
        {"failure exit with output keeps the output", {"sh", {"-c", "echo 'route table'; exit 3"}, 5s},
         "route table\n"},
        {"invalid UTF-8 becomes U+FFFD", {"printf", {"Zeit<1ms \\201\\377 TTL=64\\n"}, 5s},
         "Zeit<1ms \xEF\xBF\xBD\xEF\xBF\xBD TTL=64\n"},
        {"standard error only", {"sh", {"-c", "echo 'ping: unknown host' >&2; exit 2"}, 5s}, ""},
        {"standard input is empty, not ours", {"cat", {}, 5s}, ""},
        {"arguments are passed one by one, never through a shell", {"printf", {"%s|", "a b", "$HOME", ";true"}, 5s},
         "a b|$HOME|;true|"},
        {"the tools read the C locale", {"sh", {"-c", "echo \"$LC_ALL\""}, 5s}, "C\n"},
        {"a full standard error pipe does not stall standard output",
         {"sh", {"-c", "head -c 300000 /dev/zero >&2; echo done"}, 10s}, "done\n"},
    };
    Runtime rt(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_task(rt, run_console_tool(c.call)), c.output);
    }
    EXPECT_EQ(run_task(rt, run_console_tool({"sh", {"-c", "yes 0123456789 | head -c 1000000"}, 10s})).size(),
              1000000u);
}

TEST(RunConsoleTool, KillsAToolStillRunningAtTheDeadlineWithAllItStartedAndDropsItsOutput) {
    Scratch scratch;
    const auto tool_pid = scratch.path("tool.pid"), helper_pid = scratch.path("helper.pid");
    Runtime rt(2, 1);
    // The runtime opens its event descriptors on first use; count after that.
    ASSERT_EQ(run_task(rt, run_console_tool({"true", {}, 5s})), "");
    const std::size_t descriptors = open_descriptors();

    const std::string output = run_task(
        rt, run_console_tool({"sh",
                              {"-c", "echo partial; echo $$ >" + tool_pid + "; sleep 60 & echo $! >" + helper_pid +
                                         "; wait"},
                              1s}));

    EXPECT_EQ(output, "");
    const pid_t tool = wait_for_pid_file(tool_pid), helper = wait_for_pid_file(helper_pid);
    ASSERT_GT(tool, 0);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(reaped(tool)) << "the tool was left running or as a zombie";
    // The helper was adopted by another process when the tool died; it must not run on.
    for (int i = 0; i < 200 && !not_running(helper); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(not_running(helper));
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(RunConsoleTool, KillsAndReapsTheToolWhenTheWaitingTaskIsDropped) {
    Scratch scratch;
    const auto tool_pid = scratch.path("tool.pid");
    const std::size_t descriptors = open_descriptors();
    {
        Runtime rt(2, 1);
        asio::co_spawn(rt.executor(),
                       run_console_tool({"sh", {"-c", "echo $$ >" + tool_pid + "; exec sleep 60"}, 120s}),
                       [](std::exception_ptr, std::string) {});
        ASSERT_GT(wait_for_pid_file(tool_pid), 0);
        // Leaving the scope stops the runtime and destroys the waiting task.
    }
    const pid_t tool = wait_for_pid_file(tool_pid);
    EXPECT_TRUE(reaped(tool)) << "the tool was left running or as a zombie";
    EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(RunConsoleTool, HoldsNoWorkerThreadWhileItWaits) {
    // One worker only. The first tool waits until the test lets it go, which
    // the test does only after a second tool has finished: with the worker
    // held by the first wait, the second could never run.
    Scratch scratch;
    const auto gate = scratch.path("gate");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    Runtime rt(1, 1);

    std::promise<std::string> slow;
    asio::co_spawn(rt.executor(), run_console_tool({"cat", {gate}, 30s}),
                   [&](std::exception_ptr, std::string out) { slow.set_value(std::move(out)); });
    auto slow_done = slow.get_future();

    EXPECT_EQ(run_task(rt, run_console_tool({"echo", {"quick"}, 5s}), 10s), "quick\n");
    EXPECT_EQ(slow_done.wait_for(0s), std::future_status::timeout);

    const int fd = ::open(gate.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "released\n", 9), 9);
    ::close(fd);
    ASSERT_EQ(slow_done.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(slow_done.get(), "released\n");
}

}  // namespace
}  // namespace zemvo::discovery
