#pragma once
// The device actions' commands: open_terminal, open_browser, export_json,
// export_image, import_json.
#include "actions/launcher.hpp"
#include "bridge/command_table.hpp"

namespace zemvo {

// launcher starts the terminals and browsers; tests pass a recorder.
void register_action_commands(CommandTable& table, actions::Launcher launcher = actions::system_launcher());

}  // namespace zemvo
