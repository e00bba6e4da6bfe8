#include "bridge/dispatcher.hpp"

#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>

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

    // The handler is called here, on the thread that delivers the calls, so
    // whatever it does before it first suspends (an export taking its place in
    // its file's line) happens in call order; the task itself runs on the
    // workers. The table outlives every task: it is built once at start-up and
    // kept until exit.
    asio::awaitable<Answer> task;
    try {
        auto read = read_args(args, command->name, command->args);
        if (!read) {
            respond(fail(std::move(read.error())));
            return;
        }
        task = std::get<TaskHandler>(command->handler)(std::move(*read), runtime_);
    } catch (...) {
        respond(fail(fault_text(std::current_exception())));
        return;
    }
    // Each task on a strand of its own: tasks still run side by side, but
    // within one, a branch that ends and cancels another (a sweep racing the
    // neighbour watch, a reply racing its timer) never does so while the
    // other is running on a second worker; asio's cancellation is not safe
    // across threads, and that race crashed a scan now and then.
    asio::co_spawn(asio::make_strand(runtime_.executor()), std::move(task),
                   [respond = std::move(respond)](std::exception_ptr e, Answer answer) {
                       respond(e ? fail(fault_text(e)) : std::move(answer));
                   });
}

}  // namespace zemvo
