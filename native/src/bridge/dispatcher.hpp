#pragma once
// Turns one call (name, argument object) into exactly one answer.
#include "bridge/answer.hpp"
#include "bridge/command_table.hpp"
#include "bridge/runtime.hpp"

#include <string_view>

namespace zemvo {

class Dispatcher {
public:
    Dispatcher(const CommandTable& table, Runtime& runtime) : table_(table), runtime_(runtime) {}

    // Synchronous commands answer before this returns; task commands are started
    // on the runtime and answer from a worker thread when they finish.
    void dispatch(std::string_view name, Json args, Responder respond) const;

private:
    const CommandTable& table_;
    Runtime& runtime_;
};

}  // namespace zemvo
