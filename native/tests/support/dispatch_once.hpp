#pragma once
// One command through a dispatcher of its own, as the page sends it; the
// answer, or an exception when none comes within 20 s.
#include "bridge/dispatcher.hpp"
#include "bridge/runtime.hpp"

#include <chrono>
#include <future>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zemvo::test_support {

inline Answer dispatch_once(const CommandTable& table, std::string_view name, Json args) {
    Runtime runtime(1, 1);
    const Dispatcher dispatcher(table, runtime);
    std::promise<Answer> answer;
    dispatcher.dispatch(name, std::move(args), [&](Answer a) { answer.set_value(std::move(a)); });
    auto arrived = answer.get_future();
    if (arrived.wait_for(std::chrono::seconds(20)) != std::future_status::ready) throw std::runtime_error("no answer");
    return arrived.get();
}

}  // namespace zemvo::test_support
