#include "commands.hpp"

namespace zemvo {

CommandTable make_command_table() {
    CommandTable table;
    // Each module adds its own commands here, one call per module.
    return table;
}

}  // namespace zemvo
