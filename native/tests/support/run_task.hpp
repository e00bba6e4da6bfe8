#pragma once
// Runs one awaitable to completion on a runtime's workers, for tests: on a
// strand of its own, as the dispatcher runs every command task.
#include "bridge/runtime.hpp"

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

namespace zemvo::test_support {

template <typename T>
T run_task(Runtime& rt, asio::awaitable<T> task, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto done = std::make_shared<std::promise<T>>();
    auto result = done->get_future();
    asio::co_spawn(asio::make_strand(rt.executor()), std::move(task), [done](std::exception_ptr e, T value) {
        if (e) {
            done->set_exception(e);
        } else {
            done->set_value(std::move(value));
        }
    });
    if (result.wait_for(limit) != std::future_status::ready) throw std::runtime_error("the task did not finish");
    return result.get();
}

}  // namespace zemvo::test_support
