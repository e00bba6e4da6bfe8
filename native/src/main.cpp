// Zemvo: one window whose whole client area is the map page.
#include "bridge/dispatcher.hpp"
#include "bridge/runtime.hpp"
#include "cli/early_answer.hpp"
#include "commands.hpp"
#include "platform/descriptor_limit.hpp"
#include "shell/gtk/rendering_policy.hpp"
#include "shell/gtk/shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (const auto status = zemvo::cli::answer_early(argc, argv)) return *status;
    zemvo::platform::raise_descriptor_limit();
    // Before any thread starts: the drawing path may set the toolkit's variables.
    const auto rendering = zemvo::shell::prepare_rendering();
    // 1. The runtime that task commands run on.
    zemvo::Runtime runtime;
    // 2. The command handler with its commands, and nothing else.
    const zemvo::CommandTable table = zemvo::make_command_table();
    const zemvo::Dispatcher dispatcher(table, runtime);
    // 3-4. The window, the page and the event loop, until the window closes.
    const auto ran = zemvo::shell::run(dispatcher, rendering);
    if (!ran) {
        std::cerr << "error while running Zemvo: " << ran.error() << std::endl;
        return 1;
    }
    // Tasks still running (a scan, a lookup stuck on a silent name server) are
    // abandoned: their answers have nowhere to go, and closing must not wait.
    std::fflush(nullptr);
    std::_Exit(0);
}
