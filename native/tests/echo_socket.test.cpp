// The echo socket's life on one runtime: opened on first use, tried again
// after a failure that passes, and closed with the runtime. Opens a socket on
// this machine but sends nothing.
#include "bridge/runtime.hpp"
#include "platform/echo.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

#include <sys/resource.h>

namespace zemvo::platform {
namespace {

std::size_t open_descriptors() {
    namespace fs = std::filesystem;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

TEST(EchoSocket, AFailureToOpenThatPassesIsTriedAgainAndTheRuntimeClosesTheSocket) {
    allow_echo_paths(default_echo_paths());
    const std::size_t before = open_descriptors();
    {
        Runtime probe(1, 1);
        if (echo_path(probe.executor()) == EchoPath::console_tool) {
            GTEST_SKIP() << "neither an ICMP datagram socket nor a raw socket can be opened here";
        }
    }
    EXPECT_EQ(open_descriptors(), before) << "a runtime that has gone left its echo socket open";

    Runtime rt(1, 1);
    {
        // For a moment the process may open no descriptor at all.
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
        rlimit none = saved;
        none.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
        const EchoPath during = echo_path(rt.executor());
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(during, EchoPath::console_tool);
    }
    // Right after the failure the console tool stands in; a moment later the
    // socket opens after all.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_NE(echo_path(rt.executor()), EchoPath::console_tool);
}

}  // namespace
}  // namespace zemvo::platform
