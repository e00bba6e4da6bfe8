#include "commands.hpp"

#include "actions/action_commands.hpp"
#include "actions/notice_commands.hpp"
#include "alerts/alert_commands.hpp"
#include "discovery/commands.hpp"
#include "update/update_commands.hpp"
#include "usage/usage_commands.hpp"

namespace zemvo {

CommandTable make_command_table() {
    CommandTable table;
    // Each module adds its own commands here, one call per module.
    register_action_commands(table);
    register_notice_commands(table);
    register_discovery_commands(table);
    update::register_update_commands(table);
    usage::register_usage_commands(table);
    alerts::register_alert_commands(table);
    return table;
}

}  // namespace zemvo
