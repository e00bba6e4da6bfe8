#include "bridge/command_table.hpp"

#include <algorithm>
#include <stdexcept>

namespace zemvo {
namespace {

void add(std::vector<Command>& commands, Command command) {
    const bool taken = std::ranges::any_of(commands, [&](const Command& c) { return c.name == command.name; });
    if (taken) throw std::logic_error("command registered twice: " + command.name);
    commands.push_back(std::move(command));
}

}  // namespace

void CommandTable::add_sync(std::string name, std::vector<ArgSpec> args, SyncHandler handler) {
    add(commands_, Command{std::move(name), std::move(args), std::move(handler)});
}

void CommandTable::add_task(std::string name, std::vector<ArgSpec> args, TaskHandler handler) {
    add(commands_, Command{std::move(name), std::move(args), std::move(handler)});
}

const Command* CommandTable::find(std::string_view name) const {
    auto it = std::ranges::find(commands_, name, &Command::name);
    return it == commands_.end() ? nullptr : &*it;
}

}  // namespace zemvo
