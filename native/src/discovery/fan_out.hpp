#pragma once
// Fan-out: the sweep's probes, a device's questions, the ports checked on it.
#include "discovery/signal.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace zemvo::discovery {

// Starts every task at once, each as its own task on `ex`, and waits for all of
// them. Results keep the order of `tasks`; a task that ended abnormally (threw
// or was cancelled) leaves its place empty.
template <typename T>
asio::awaitable<std::vector<std::optional<T>>> fan_out(asio::any_io_executor ex,
                                                       std::vector<asio::awaitable<T>> tasks) {
    struct State {
        State(asio::any_io_executor e, std::size_t n) : results(n), pending(n), done(e, 1) {}
        std::vector<std::optional<T>> results;
        std::atomic<std::size_t> pending;
        Signal done;
    };
    if (tasks.empty()) co_return std::vector<std::optional<T>>{};

    auto state = std::make_shared<State>(ex, tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        asio::co_spawn(ex, std::move(tasks[i]), [state, i](std::exception_ptr e, T value) {
            if (!e) state->results[i] = std::move(value);
            // The last one out wakes the waiter; the channel's lock publishes
            // every slot written before.
            if (state->pending.fetch_sub(1, std::memory_order_acq_rel) == 1) state->done.try_send(asio::error_code{}, 0);
        });
    }
    co_await state->done.async_receive(asio::use_awaitable);
    co_return std::move(state->results);
}

}  // namespace zemvo::discovery
