#pragma once
// Running a blocking call (an HTTP request) on the runtime's pool for blocking
// work, so the task workers stay free while it waits on the network.
#include "bridge/runtime.hpp"

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include <optional>
#include <type_traits>
#include <utility>

namespace zemvo {

// The call's result, or nothing when it ended abnormally (threw). Not a
// coroutine itself: the call lives in the spawned lambda, which asio keeps
// alive until it has finished.
template <typename F, typename Result = std::invoke_result_t<F&>>
asio::awaitable<std::optional<Result>> on_blocking_pool(Runtime& runtime, F call) {
    return asio::co_spawn(
        runtime.blocking_executor(),
        [call = std::move(call)]() mutable -> asio::awaitable<std::optional<Result>> {
            try {
                co_return call();
            } catch (...) {
                co_return std::nullopt;
            }
        },
        asio::use_awaitable);
}

}  // namespace zemvo
