#pragma once
#include <string>

namespace zemvo::shell::win32 {

// The shared page-side bridge (bridge.js), given WebView2's way of posting a
// message: one-way text messages both ways, paired by id.
std::string webview2_bridge_script();

}  // namespace zemvo::shell::win32
