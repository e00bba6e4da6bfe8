#pragma once
#include "bridge/command_table.hpp"

namespace zemvo {

// The program's whole command table, built once at start-up.
CommandTable make_command_table();

}  // namespace zemvo
