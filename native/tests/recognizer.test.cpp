// The book of a scan's questions about each address, on loopback addresses
// only (nothing answers there but the lookups' own stand-in resolver).
#include "discovery/recognition/recognizer.hpp"

#include "support/run_task.hpp"

#include "support/areas.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::area;

using zemvo::test_support::run_task;

TEST(Recognizer, LooksEachAddressUpOnceWhenFirstKnownAndCollectsInAnyOrder) {
    Runtime rt(2, 4);
    std::mutex m;
    std::map<std::string, int> asked;
    std::promise<void> early_done;
    auto early = early_done.get_future().share();
    NameResolver resolve = [&](const std::string& address) {
        {
            const std::scoped_lock lock(m);
            ++asked[address];
        }
        if (address == "127.0.0.1") early_done.set_value();
        if (address == "127.0.0.66") throw std::runtime_error("resolver failed");
        return address == "127.0.0.64" ? address : "host-" + address.substr(address.rfind('.') + 1);
    };
    Recognizer book(rt.executor(), on_pool(rt.blocking_executor()), "", area("127.0.0.0/24"), std::chrono::seconds(2), resolve);
    book.start("127.0.0.1");
    // Started before anyone collects: the resolver runs on its own.
    ASSERT_EQ(early.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    book.start("127.0.0.1");
    book.start("127.0.0.2");

    auto collect_all = [&]() -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> names;
        for (const char* a : {"127.0.0.2", "127.0.0.1", "127.0.0.64", "127.0.0.66", "127.0.0.7", "not an address"}) {
            names.push_back((co_await book.collect(a)).reverse_name);
        }
        co_return names;
    };
    EXPECT_EQ(run_task(rt, collect_all()),
              (std::vector<std::string>{"host-2", "host-1", "127.0.0.64", "", "host-7", ""}));
    const std::scoped_lock lock(m);
    EXPECT_EQ(asked, (std::map<std::string, int>{
                         {"127.0.0.1", 1}, {"127.0.0.2", 1}, {"127.0.0.64", 1}, {"127.0.0.66", 1}, {"127.0.0.7", 1}}));
}

TEST(Recognizer, StartsEveryLookupAtOnceSoThatEverySlowNameWithinTheWindowCounts) {
    // 143 devices whose names each take 1.2 s or 1.6 s, more than the
    // blocking pool has threads: each lookup still begins when it is asked
    // for, and so ends inside its two seconds.
    Runtime rt(2, 64);
    NameResolver slow = [](const std::string& address) {
        std::this_thread::sleep_for(std::chrono::milliseconds(address.back() % 2 ? 1200 : 1600));
        return "dev-" + address;
    };
    Recognizer book(rt.executor(), on_call_threads(rt.call_threads()), "", area("127.0.0.0/24"), name_wait, slow);
    std::vector<std::string> addresses;
    for (int i = 1; i <= 143; ++i) addresses.push_back("127.0.1." + std::to_string(i));
    for (const auto& a : addresses) book.start(a);
    auto collect_all = [&]() -> asio::awaitable<std::size_t> {
        std::size_t named = 0;
        for (const auto& a : addresses) named += (co_await book.collect(a)).reverse_name == "dev-" + a ? 1 : 0;
        co_return named;
    };
    EXPECT_EQ(run_task(rt, collect_all()), 143u);
}

}  // namespace
}  // namespace zemvo::discovery
