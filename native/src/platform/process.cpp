#include "platform/process.hpp"

#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace zemvo::platform {

asio::awaitable<std::optional<std::string>> capture_output(ToolCall call) {
    const auto deadline = std::chrono::steady_clock::now() + call.timeout;
    auto strand = asio::make_strand(co_await asio::this_coro::executor);
    co_return co_await asio::co_spawn(strand, capture_output_until(std::move(call), deadline), asio::use_awaitable);
}

}  // namespace zemvo::platform
