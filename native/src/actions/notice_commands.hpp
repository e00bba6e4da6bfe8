#pragma once
// The notify command: one desktop notification, for the page's watching of
// the network.
#include "bridge/command_table.hpp"
#include "platform/notifier.hpp"

namespace zemvo {

// `notifier` shows the notification; tests pass a recorder.
void register_notice_commands(CommandTable& table, platform::Notifier notifier = platform::show_notification);

}  // namespace zemvo
