// Many checks at once on the console ping path, in one process, under the
// usual soft limit of 1024 descriptors: every live address must still answer.
// Only loopback addresses are probed.
#include "discovery/probes.hpp"
#include "platform/echo.hpp"
#include "support/run_task.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>

#include <future>

#include <sys/resource.h>

namespace zemvo::discovery {
namespace {

TEST(ConsoleProbes, TenChecksOfALoopbackSlash24AtOnceAllAnswerUnderTheUsualDescriptorLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit usual = saved;
    usual.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    platform::allow_echo_paths({});

    std::vector<std::string> all;
    Json expected = Json::array();
    for (int i = 1; i <= 254; ++i) {
        all.push_back("127.0.0." + std::to_string(i));
        expected.push_back(Json::array({all.back(), true}));
    }
    {
        Runtime rt;
        auto ex = rt.executor();
        EXPECT_EQ(platform::echo_path(ex), platform::EchoPath::console_tool);
        std::vector<std::future<Json>> checks;
        for (int i = 0; i < 10; ++i) {
            auto done = std::make_shared<std::promise<Json>>();
            checks.push_back(done->get_future());
            asio::co_spawn(ex, ping_hosts(all, ex), [done](std::exception_ptr e, Json answer) {
                if (e) done->set_exception(e);
                else done->set_value(std::move(answer));
            });
        }
        for (auto& c : checks) EXPECT_EQ(c.get(), expected);
    }
    platform::allow_echo_paths(platform::default_echo_paths());
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace zemvo::discovery
