#pragma once
// Connects the page's bridge object to the dispatcher.
#include "bridge/dispatcher.hpp"

#include <webkit2/webkit2.h>

namespace zemvo::shell {

inline constexpr const char* kBridgeHandler = "zemvo";

// Injects the bridge (`window.__ZEMVO__.invoke`) before any page script and
// routes each call to the dispatcher. The dispatcher must outlive the manager.
void install_bridge(WebKitUserContentManager* manager, const Dispatcher& dispatcher);

}  // namespace zemvo::shell
