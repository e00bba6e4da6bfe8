#pragma once
#include "bridge/command_table.hpp"

#include <string>

namespace zemvo::alerts {

// post_alert(kind, url, title, body, json): true once the server took the
// alert (a 2xx answer); otherwise an error "Couldn't send the alert: …" that
// never repeats the address, which may hold a secret. `ca_bundle`: a PEM file
// of trusted authorities for https, empty for the system's (tests only).
void register_alert_commands(CommandTable& table, std::string ca_bundle = {});

}  // namespace zemvo::alerts
