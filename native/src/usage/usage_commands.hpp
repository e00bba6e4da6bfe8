#pragma once
#include "bridge/command_table.hpp"
#include "program/vendor.hpp"

namespace zemvo::usage {

// send_ping(installId, locale, state): true when the report was delivered;
// never an error of its own.
void register_usage_commands(CommandTable& table, VendorServer server = configured_vendor());

}  // namespace zemvo::usage
