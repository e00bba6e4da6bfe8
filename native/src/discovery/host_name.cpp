#include "discovery/host_name.hpp"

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

asio::awaitable<std::string> lookup_host_name(std::string address, asio::any_io_executor blocking,
                                              NameResolver resolve) {
    if (!platform::is_ip_address(address)) co_return std::string();

    auto ex = co_await asio::this_coro::executor;
    auto answer = std::make_shared<NameSlot>(ex, 2);
    asio::post(blocking, [answer, address, resolve = std::move(resolve)] {
        std::string name;
        try {
            name = resolve(address);
        } catch (...) {
            // A failed lookup is no name.
        }
        answer->try_send(asio::error_code{}, std::move(name));
    });
    asio::steady_timer limit(ex, name_wait);
    limit.async_wait([answer](asio::error_code ec) {
        if (!ec) answer->try_send(asio::error_code{}, std::string());
    });
    std::string name = co_await answer->async_receive(asio::use_awaitable);
    limit.cancel();
    co_return name;
}

}  // namespace zemvo::discovery
