#pragma once
// The named commands the page may call, each with its arguments in reading order.
#include "bridge/answer.hpp"
#include "bridge/args.hpp"

#include <asio/awaitable.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zemvo {

class Runtime;

// Runs on the thread that delivers the page's calls and answers before returning.
using SyncHandler = std::function<Answer(const Args&)>;
// Called on the thread that delivers the page's calls, in call order; the
// coroutine it gives runs on the runtime's workers.
using TaskHandler = std::function<asio::awaitable<Answer>(Args, Runtime&)>;

struct Command {
    std::string name;
    std::vector<ArgSpec> args;
    std::variant<SyncHandler, TaskHandler> handler;

    bool is_task() const { return std::holds_alternative<TaskHandler>(handler); }
};

class CommandTable {
public:
    void add_sync(std::string name, std::vector<ArgSpec> args, SyncHandler handler);
    void add_task(std::string name, std::vector<ArgSpec> args, TaskHandler handler);

    // Exact, case-sensitive match; nullptr when there is no such command.
    const Command* find(std::string_view name) const;

private:
    std::vector<Command> commands_;
};

}  // namespace zemvo
