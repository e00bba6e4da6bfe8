#pragma once
// Test support: one call through the real dispatcher and runtime, waiting for its answer.
#include "bridge/dispatcher.hpp"

#include <chrono>
#include <future>
#include <stdexcept>
#include <string_view>

namespace zemvo::vendor_test {

inline Answer call_command(const CommandTable& table, std::string_view name, Json args = Json::object(),
                           std::chrono::seconds wait = std::chrono::seconds(60)) {
    Runtime runtime(2, 2);
    const Dispatcher dispatcher(table, runtime);
    auto answered = std::make_shared<std::promise<Answer>>();
    auto answer = answered->get_future();
    dispatcher.dispatch(name, std::move(args), [answered](Answer a) { answered->set_value(std::move(a)); });
    if (answer.wait_for(wait) != std::future_status::ready) throw std::runtime_error("no answer in time");
    return answer.get();
}

}  // namespace zemvo::vendor_test
