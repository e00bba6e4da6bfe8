#include "discovery/host_name.hpp"

#include "text/ipv4.hpp"
#include "text/utf8.hpp"

#include <asio/experimental/concurrent_channel.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <cstring>
#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zemvo::discovery {
namespace {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

std::optional<SocketAddress> socket_address(const std::string& text) {
    SocketAddress sa;
    if (text::is_ipv4(text)) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&sa.storage);
        v4->sin_family = AF_INET;
        if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) != 1) return std::nullopt;
        sa.length = sizeof(sockaddr_in);
        return sa;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&sa.storage);
    v6->sin6_family = AF_INET6;
    if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) != 1) return std::nullopt;
    sa.length = sizeof(sockaddr_in6);
    return sa;
}

// Where the lookup and the time limit race to put the answer; the first one in
// is taken. Shared, because the lookup may outlive the waiting task.
using NameSlot = asio::experimental::concurrent_channel<void(asio::error_code, std::string)>;
using Signal = asio::experimental::concurrent_channel<void(asio::error_code, int)>;

}  // namespace

std::string reverse_name(const std::string& address) {
    const auto sa = socket_address(address);
    if (!sa) return {};
    char host[1024];
    char service[32];
    const int rc = ::getnameinfo(reinterpret_cast<const sockaddr*>(&sa->storage), sa->length, host, sizeof host,
                                 service, sizeof service, NI_NAMEREQD | NI_NUMERICSERV);
    if (rc != 0) return {};
    std::string name(host, ::strnlen(host, sizeof host));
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
    if (!socket_address(address)) co_return std::string();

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

asio::awaitable<std::string> lookup_host_name(std::string address, asio::any_io_executor blocking,
                                              NameResolver resolve) {
    return lookup_host_name(std::move(address), on_pool(std::move(blocking)), std::move(resolve));
}

}  // namespace zemvo::discovery
