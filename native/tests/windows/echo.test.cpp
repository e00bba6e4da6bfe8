#include "platform/echo.hpp"

#include "discovery/probes.hpp"
#include "support/run_task.hpp"

#include <gtest/gtest.h>

namespace zemvo::platform {
namespace {

using namespace std::chrono_literals;
using test_support::run_task;

TEST(WindowsEcho, TakesTheSystemsEchoServiceByDefault) {
    Runtime rt(2, 1);
    EXPECT_EQ(echo_path(rt.executor()), EchoPath::system_service);
    EXPECT_EQ(echo_path_name(EchoPath::system_service), "system");
}

TEST(WindowsEcho, LoopbackAnswersEveryRequest) {
    Runtime rt(2, 1);
    for (int i = 0; i < 3; ++i) {
        const auto rtt = run_task(rt, send_echo(rt.executor(), "127.0.0.1", 1000ms));
        ASSERT_TRUE(rtt) << i;
        EXPECT_GE(*rtt, 0.0);
        EXPECT_LT(*rtt, 1000.0);
    }
}

TEST(WindowsEcho, PingDeviceCountsFourAnswersFromLoopback) {
    Runtime rt(2, 1);
    const Json report = run_task(rt, discovery::ping_device("127.0.0.1"));
    EXPECT_EQ(report["ok"], true);
    EXPECT_EQ(report["received"], 4);
    EXPECT_EQ(report["sent"], 4);
    EXPECT_TRUE(report["avg"].is_number());
}

TEST(WindowsEcho, FallsBackToTheConsoleToolWhenTheServiceIsNotAllowed) {
    allow_echo_paths({});
    Runtime rt(2, 1);
    EXPECT_EQ(echo_path(rt.executor()), EchoPath::console_tool);
    allow_echo_paths(default_echo_paths());
    EXPECT_EQ(echo_path(rt.executor()), EchoPath::system_service);
}

}  // namespace
}  // namespace zemvo::platform
