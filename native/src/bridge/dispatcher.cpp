#include "bridge/dispatcher.hpp"

#include <asio/co_spawn.hpp>

#include <exception>
#include <memory>

namespace zemvo {
namespace {

// A fault in our own code still reaches the page as an error text, never as a
// crash or a call left without an answer.
std::string fault_text(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return std::string("internal error: ") + ex.what();
    } catch (...) {
        return "internal error";
    }
}

asio::awaitable<Answer> run_task(const Command& command, Json args, Runtime& runtime) {
    auto read = read_args(args, command.name, command.args);
    if (!read) co_return fail(std::move(read.error()));
    co_return co_await std::get<TaskHandler>(command.handler)(std::move(*read), runtime);
}

}  // namespace

void Dispatcher::dispatch(std::string_view name, Json args, Responder respond) const {
    const Command* command = table_.find(name);
    if (!command) {
        respond(fail("Command " + std::string(name) + " not found"));
        return;
    }

    if (!command->is_task()) {
        Answer answer;
        try {
            auto read = read_args(args, command->name, command->args);
            answer = read ? std::get<SyncHandler>(command->handler)(*read) : fail(std::move(read.error()));
        } catch (...) {
            answer = fail(fault_text(std::current_exception()));
        }
        respond(std::move(answer));
        return;
    }

    // The table outlives every task: it is built once at start-up and kept until exit.
    asio::co_spawn(runtime_.executor(), run_task(*command, std::move(args), runtime_),
                   [respond = std::move(respond)](std::exception_ptr e, Answer answer) {
                       respond(e ? fail(fault_text(e)) : std::move(answer));
                   });
}

}  // namespace zemvo
