#include "discovery/sweep.hpp"

#include "discovery/probes.hpp"
#include "platform/echo.hpp"
#include "support/areas.hpp"
#include "support/run_task.hpp"

#include <gtest/gtest.h>

#include <sched.h>

#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace zemvo::discovery {
namespace {

using namespace std::chrono_literals;
using zemvo::test_support::area;
using zemvo::test_support::run_task;
namespace fs = std::filesystem;

asio::awaitable<void> sleep_for(std::chrono::milliseconds d) {
    asio::steady_timer t(co_await asio::this_coro::executor, d);
    co_await t.async_wait(asio::use_awaitable);
}

TEST(CandidateAddresses, AreTheHostAddressesOneTo254) {
    const auto all = area("192.168.1.0/24").candidates();
    ASSERT_EQ(all.size(), 254u);
    EXPECT_EQ(all.front(), "192.168.1.1");
    EXPECT_EQ(all[9], "192.168.1.10");
    EXPECT_EQ(all.back(), "192.168.1.254");
}

TEST(SweepAddresses, KeepsInputOrderAndDuplicatesAndDropsProbesThatEndedAbnormally) {
    Runtime rt(2, 1);
    std::atomic<int> runs{0};
    // Later entries finish first; "boom" fails.
    const std::vector<std::string> input{"10.0.0.1", "10.0.0.2", "boom", "10.0.0.1", "10.0.0.3"};
    Probe probe = [&](std::string address) -> asio::awaitable<bool> {
        ++runs;
        const auto at = std::find(input.begin(), input.end(), address) - input.begin();
        co_await sleep_for(std::chrono::milliseconds(50 - 10 * at));
        if (address == "boom") throw std::runtime_error("probe failed");
        co_return address != "10.0.0.2";
    };
    auto ex = rt.executor();
    const SweepResult result = run_task(rt, sweep_addresses(input, ex, probe));
    EXPECT_EQ(result, (SweepResult{{"10.0.0.1", true}, {"10.0.0.2", false}, {"10.0.0.1", true}, {"10.0.0.3", true}}));
    EXPECT_EQ(runs.load(), 5);

    EXPECT_EQ(run_task(rt, sweep_addresses({}, ex, probe)), SweepResult{});
    EXPECT_EQ(runs.load(), 5);
}

TEST(SweepAddresses, ProbesAtMost48AtOnceEachCallWithItsOwnLimiter) {
    // Probes hold their place until 48 are inside at once (or a second has
    // passed), so a limiter that lets fewer through shows as a lower peak and
    // one that lets more through as a higher one.
    Runtime rt(2, 1);
    struct Count {
        std::atomic<int> inside{0}, peak{0};
        std::atomic<bool> open{false};
    };
    auto probe_with = [](Count& c) {
        return [&c](std::string) -> asio::awaitable<bool> {
            const int now = ++c.inside;
            for (int seen = c.peak; now > seen && !c.peak.compare_exchange_weak(seen, now);) {
            }
            if (now >= 48) c.open = true;
            for (int i = 0; i < 100 && !c.open; ++i) co_await sleep_for(10ms);
            co_await sleep_for(5ms);
            --c.inside;
            co_return true;
        };
    };
    Count a, b;
    auto ex = rt.executor();
    const std::vector<std::string> many(120, "10.0.0.1");
    // Two sweeps at the same time on one runtime do not share their 48.
    std::promise<std::size_t> first, second;
    asio::co_spawn(ex, sweep_addresses(many, ex, probe_with(a)),
                   [&](std::exception_ptr, SweepResult r) { first.set_value(r.size()); });
    asio::co_spawn(ex, sweep_addresses(many, ex, probe_with(b)),
                   [&](std::exception_ptr, SweepResult r) { second.set_value(r.size()); });
    EXPECT_EQ(first.get_future().get(), 120u);
    EXPECT_EQ(second.get_future().get(), 120u);
    EXPECT_EQ(a.peak.load(), 48);
    EXPECT_EQ(b.peak.load(), 48);
}

// A stand-in `ping` first on the search path that logs how it was called and
// answers with a reply line, so the probes' command lines can be checked
// without any network. The in-process echo paths are closed for these runtimes,
// as on a machine that allows neither: nothing is sent to these addresses.
class FakePing : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zemvo-fake-ping-" + std::to_string(::getpid()));
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

    void SetUp() override {
        // The probes also knock on TCP ports of the addresses they are given;
        // in a network namespace of this process's own, with nothing in it,
        // those attempts fail at once and never leave the machine. Each test
        // runs as a process of its own, so the namespace ends with it.
        if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "cannot make a network namespace (needs root)";
        platform::allow_echo_paths({});
        fs::create_directories(dir);
        std::ofstream script(dir / "ping");
        script << "#!/bin/sh\n"
                  "echo \"LC_ALL=$LC_ALL $*\" >> '"
               << (dir / "calls").string()
               << "'\n"
                  "echo \"64 bytes from $1: icmp_seq=1 TTL=64 time=0.5 ms\"\n";
        script.close();
        fs::permissions(dir / "ping", fs::perms::owner_all);
        ::setenv("PATH", (dir.string() + ":" + saved_path).c_str(), 1);
    }
    void TearDown() override {
        platform::allow_echo_paths(platform::default_echo_paths());
        ::setenv("PATH", saved_path.c_str(), 1);
        fs::remove_all(dir);
    }
    std::string calls() const {
        std::ifstream in(dir / "calls");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(FakePing, ProbeRunsOneEchoForAStrictIPv4AddressOnly) {
    Runtime rt(2, 1);
    for (const char* refused : {"router.lan", "192.168.1.5 ", " 192.168.1.5", "192.168.001.1", "192.168.1.256",
                                "192.168.1", "-f", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(run_task(rt, probe_address(refused)));
    }
    EXPECT_EQ(calls(), "");
    EXPECT_TRUE(run_task(rt, probe_address("192.168.1.5")));
    EXPECT_EQ(calls(), "LC_ALL=C -n -c 1 -W 0.5 192.168.1.5\n");
}

TEST_F(FakePing, PingHostsAnswersEveryEntryAsPassedInOrder) {
    Runtime rt(2, 1);
    auto ex = rt.executor();
    EXPECT_EQ(platform::echo_path(ex), platform::EchoPath::console_tool);
    EXPECT_EQ(to_json_text(run_task(rt, ping_hosts({}, ex))), "[]");
    EXPECT_EQ(to_json_text(run_task(rt, ping_hosts({"10.0.0.1", "router.lan", " 10.0.0.2", "10.0.0.1"}, ex))),
              R"([["10.0.0.1",true],["router.lan",false],[" 10.0.0.2",false],["10.0.0.1",true]])");
    EXPECT_EQ(calls(), "LC_ALL=C -n -c 1 -W 0.5 10.0.0.1\nLC_ALL=C -n -c 1 -W 0.5 10.0.0.1\n");
}

TEST_F(FakePing, PingDeviceRefusesWhatIsNoIPv4AddressAndOtherwiseSendsFour) {
    Runtime rt(2, 1);
    for (const char* refused : {"192.168.1.300", "", " 192.168.1.5", "printer.lan"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(to_json_text(run_task(rt, ping_device(refused))),
                  R"({"error":"That is not a valid IPv4 address.","ok":false})");
    }
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(to_json_text(run_task(rt, ping_device("10.0.0.7"))),
              R"({"avg":0.5,"max":0.5,"min":0.5,"ok":true,"received":1,"sent":4})");
    EXPECT_EQ(calls(), "LC_ALL=C -n -c 4 -W 1 10.0.0.7\n");

    // No ping at all: still the normal form, with nothing received.
    ::setenv("PATH", dir.string().c_str(), 1);
    fs::remove(dir / "ping");
    EXPECT_EQ(to_json_text(run_task(rt, ping_device("10.0.0.7"))),
              R"({"avg":null,"max":null,"min":null,"ok":false,"received":0,"sent":4})");
}

TEST_F(FakePing, AProbeThatCouldNotRunIsLeftOutNeverAnsweredNo) {
    Runtime rt(2, 1);
    auto ex = rt.executor();
    // A ping that is there but cannot be started, and then none at all.
    fs::permissions(dir / "ping", fs::perms::owner_read);
    ::setenv("PATH", dir.string().c_str(), 1);
    EXPECT_EQ(to_json_text(run_task(rt, ping_hosts({"10.0.0.1", "router.lan", "10.0.0.2"}, ex))),
              R"([["router.lan",false]])");
    fs::remove(dir / "ping");
    EXPECT_THROW(run_task(rt, probe_address("10.0.0.1")), ProbeNotRun);
    EXPECT_FALSE(run_task(rt, probe_address("router.lan")));
}

}  // namespace
}  // namespace zemvo::discovery
