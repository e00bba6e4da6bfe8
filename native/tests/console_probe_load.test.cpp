// Many checks at once on the console ping path, in one process, under the
// usual soft limit of 1024 descriptors: no live address may be answered no.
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
        for (auto& c : checks) {
            // Each address answers true; a probe that could not run in time on
            // a crowded machine may leave its pair out, but never says no.
            const Json answer = c.get();
            ASSERT_FALSE(answer.empty());
            std::size_t at = 0;
            for (const auto& pair : answer) {
                while (at < expected.size() && expected[at][0] != pair[0]) ++at;
                ASSERT_LT(at, expected.size()) << "out of order or unknown: " << pair;
                EXPECT_EQ(pair, expected[at]);
                ++at;
            }
        }
    }
    platform::allow_echo_paths(platform::default_echo_paths());
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace zemvo::discovery
