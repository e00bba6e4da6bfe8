#include "actions/action_commands.hpp"

#include "actions/browser_launcher.hpp"
#include "actions/map_file.hpp"
#include "actions/terminal_launcher.hpp"
#include "platform/documents.hpp"

namespace zemvo {

void register_action_commands(CommandTable& table, actions::Launcher launcher) {
    table.add_sync("open_terminal", {{"kind", ArgType::string}, {"ip", ArgType::string}, {"user", ArgType::string}},
                   [launcher](const Args& a) { return actions::open_terminal(launcher, a.text(0), a.text(1), a.text(2)); });
    table.add_sync("open_browser", {{"ip", ArgType::string}, {"browser", ArgType::string}, {"https", ArgType::boolean}},
                   [launcher](const Args& a) { return actions::open_browser(launcher, a.text(0), a.text(1), a.flag(2)); });
    table.add_sync("export_json", {{"json", ArgType::string}},
                   [](const Args& a) { return actions::export_map(platform::documents_folder(), a.text(0)); });
    table.add_sync("import_json", {},
                   [](const Args&) { return actions::import_map(platform::documents_folder()); });
}

}  // namespace zemvo
