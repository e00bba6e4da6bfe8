#include "discovery/name_book.hpp"

#include "support/run_task.hpp"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace zemvo::discovery {
namespace {

using zemvo::test_support::run_task;

TEST(NameBook, LooksEachAddressUpOnceWhenFirstKnownAndCollectsInAnyOrder) {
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
        if (address == "192.0.2.1") early_done.set_value();
        if (address == "192.0.2.66") throw std::runtime_error("resolver failed");
        return address == "192.0.2.64" ? address : "host-" + address.substr(8);
    };
    NameBook book(rt.executor(), rt.blocking_executor(), resolve);
    book.start("192.0.2.1");
    // Started before anyone collects: the resolver runs on its own.
    ASSERT_EQ(early.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    book.start("192.0.2.1");
    book.start("192.0.2.2");

    auto collect_all = [&]() -> asio::awaitable<std::vector<std::string>> {
        std::vector<std::string> names;
        for (const char* a : {"192.0.2.2", "192.0.2.1", "192.0.2.64", "192.0.2.66", "192.0.2.7", "not an address"}) {
            names.push_back(co_await book.collect(a));
        }
        co_return names;
    };
    EXPECT_EQ(run_task(rt, collect_all()),
              (std::vector<std::string>{"host-2", "host-1", "192.0.2.64", "", "host-7", ""}));
    const std::scoped_lock lock(m);
    EXPECT_EQ(asked, (std::map<std::string, int>{
                         {"192.0.2.1", 1}, {"192.0.2.2", 1}, {"192.0.2.64", 1}, {"192.0.2.66", 1}, {"192.0.2.7", 1}}));
}

}  // namespace
}  // namespace zemvo::discovery
