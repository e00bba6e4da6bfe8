// Zemvo on Windows: one window whose whole client area is the map page.
#include "bridge/dispatcher.hpp"
#include "bridge/runtime.hpp"
#include "cli/early_answer.hpp"
#include "commands.hpp"
#include "shell/win32/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (const auto status = zemvo::cli::answer_early(argc, argv)) return *status;
    // 1. The runtime that task commands run on.
    zemvo::Runtime runtime;
    // 2. The command handler with its commands, and nothing else.
    const zemvo::CommandTable table = zemvo::make_command_table();
    const zemvo::Dispatcher dispatcher(table, runtime);
    // 3-4. The window, the page and the message loop, until the window closes.
    const auto ran = zemvo::shell::win32::run(dispatcher);
    if (!ran) {
        std::cerr << "error while running Zemvo: " << ran.error() << std::endl;
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // Tasks still running are abandoned: their answers have nowhere to go,
    // and closing must not wait.
    std::fflush(nullptr);
    std::_Exit(0);
}
