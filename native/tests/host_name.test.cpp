#include "discovery/host_name.hpp"

#include "support/run_task.hpp"

#include <gtest/gtest.h>

#include <asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::run_task;

TEST(LookupHostName, GivesUpAfterTheWaitWhileTheBlockedLookupGoesOnInItsThread) {
    Runtime rt(2, 2);
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> resolver_returned{false};
    NameResolver stuck = [&, released](const std::string&) {
        released.wait();  // a name server that never answers
        resolver_returned = true;
        return std::string("late.lan");
    };
    EXPECT_EQ(run_task(rt, lookup_host_name("192.168.1.77", on_pool(rt.blocking_executor()), stuck)), "");
    EXPECT_FALSE(resolver_returned.load());
    release.set_value();
}

TEST(LookupHostName, AsksTheResolverOnlyForIPAddresses) {
    Runtime rt(2, 2);
    std::vector<std::string> asked;
    std::mutex m;
    NameResolver record = [&](const std::string& address) {
        std::lock_guard lock(m);
        asked.push_back(address);
        return "name-of-" + address;
    };
    struct Case {
        const char* address;
        const char* name;
    };
    const Case cases[] = {
        {"192.168.1.20", "name-of-192.168.1.20"},
        {"fe80::1", "name-of-fe80::1"},
        {"printer.lan", ""},
        {"192.168.1.020", ""},
        {" 192.168.1.20", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(run_task(rt, lookup_host_name(c.address, on_pool(rt.blocking_executor()), record)), c.name);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"192.168.1.20", "fe80::1"}));

    NameResolver failing = [](const std::string&) -> std::string { throw std::runtime_error("resolver broke"); };
    EXPECT_EQ(run_task(rt, lookup_host_name("192.168.1.20", on_pool(rt.blocking_executor()), failing)), "");
}

TEST(LookupHostName, CountsItsWindowFromWhenTheLookupReallyBegins) {
    Runtime rt(2, 2);
    // One thread for two lookups of 1.5 s each: the second begins only when
    // the first is done, 1.5 s after it was asked for, and still has its own
    // two seconds.
    asio::thread_pool one(1);
    NameResolver slow = [](const std::string& address) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return "name-of-" + address;
    };
    const auto lookup = [&](const char* address) {
        return run_task(rt, lookup_host_name(address, on_pool(one.get_executor()), slow));
    };
    auto first = std::async(std::launch::async, lookup, "192.168.1.2");
    auto second = std::async(std::launch::async, lookup, "192.168.1.3");
    EXPECT_EQ(first.get(), "name-of-192.168.1.2");
    EXPECT_EQ(second.get(), "name-of-192.168.1.3");
}

TEST(LookupHostName, IsEmptyAtOnceWhenTheCallCannotRun) {
    Runtime rt(2, 2);
    const BlockingStarter refuse = [](std::function<void()>) { return false; };
    EXPECT_EQ(run_task(rt, lookup_host_name("192.168.1.2", refuse, [](const std::string&) { return "x"; })), "");
}

TEST(ReverseName, AsksTheSystemForTheName) {
    // Loopback only: the system's hosts file names it.
    EXPECT_EQ(reverse_name("127.0.0.1"), "localhost");
    EXPECT_EQ(reverse_name("not an address"), "");
}

}  // namespace
}  // namespace zemvo::discovery
