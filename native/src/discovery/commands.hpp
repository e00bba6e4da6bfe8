#pragma once
#include "bridge/command_table.hpp"

namespace zemvo {

// scan_network, ping_hosts and ping_device, all task commands, and list_networks.
void register_discovery_commands(CommandTable& table);

}  // namespace zemvo
