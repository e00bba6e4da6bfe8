#include "discovery/host_name.hpp"

#include "discovery/signal.hpp"
#include "platform/network.hpp"
#include "text/utf8.hpp"

#include <asio/experimental/concurrent_channel.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <optional>

namespace zemvo::discovery {
namespace {

// Where the lookup and the time limit race to put the answer; the first one in
// is taken. Shared, because the lookup may outlive the waiting task.
using NameSlot = asio::experimental::concurrent_channel<void(asio::error_code, std::string)>;

}  // namespace

std::string reverse_name(const std::string& address) {
    std::string name = platform::reverse_lookup(address);
    return text::is_valid_utf8(name) ? name : std::string();
}

BlockingStarter on_call_threads(CallThreads& threads) {
    return [&threads](std::function<void()> call) { return threads.post(std::move(call)); };
}

BlockingStarter on_pool(asio::any_io_executor pool) {
    return [pool = std::move(pool)](std::function<void()> call) {
        asio::post(pool, std::move(call));
        return true;
    };
}

asio::awaitable<std::string> lookup_host_name(std::string address, BlockingStarter start, NameResolver resolve) {
    if (!platform::is_ip_address(address)) co_return std::string();

    auto ex = co_await asio::this_coro::executor;
    // The call says when it really begins; the window opens then.
    auto begun = std::make_shared<Signal>(ex, 1);
    auto answer = std::make_shared<NameSlot>(ex, 2);
    const bool started = start([begun, answer, address, resolve = std::move(resolve)] {
        begun->try_send(asio::error_code{}, 0);
        std::string name;
        try {
            name = resolve(address);
        } catch (...) {
            // A failed lookup is no name.
        }
        answer->try_send(asio::error_code{}, std::move(name));
    });
    if (!started) co_return std::string();
    co_await begun->async_receive(asio::use_awaitable);
    asio::steady_timer limit(ex, name_wait);
    limit.async_wait([answer](asio::error_code ec) {
        if (!ec) answer->try_send(asio::error_code{}, std::string());
    });
    std::string name = co_await answer->async_receive(asio::use_awaitable);
    limit.cancel();
    co_return name;
}

}  // namespace zemvo::discovery
