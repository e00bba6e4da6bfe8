#pragma once
// The device actions' commands: open_terminal, open_browser, wake_device,
// export_json, export_image, export_text, import_json.
#include "actions/launcher.hpp"
#include "actions/wake.hpp"
#include "bridge/command_table.hpp"

namespace zemvo {

// launcher starts the terminals and browsers and wake sends the wake-up
// packets; tests pass recorders.
void register_action_commands(CommandTable& table, actions::Launcher launcher = actions::system_launcher(),
                              actions::WakeSender wake = actions::system_wake_sender());

}  // namespace zemvo
