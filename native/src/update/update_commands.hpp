#pragma once
#include "bridge/command_table.hpp"
#include "program/vendor.hpp"

namespace zemvo::update {

// check_update: the update result, never an error.
// open_download_page: opens the download page with the system's handler for
// web addresses, without waiting; null, or the system failure text.
void register_update_commands(CommandTable& table, VendorServer server = configured_vendor());

}  // namespace zemvo::update
