#pragma once
// The window shell on Windows: one Win32 window whose whole client area is a
// WebView2 controller showing the embedded page, with the bridge in place.
#include "bridge/dispatcher.hpp"

#include <expected>
#include <string>

namespace zemvo::shell::win32 {

// Builds the window, loads the page and runs the message loop until the
// window closes. Fails (with the reason, already shown to the user in a
// message) when the web view cannot be made, the runtime's absence included.
std::expected<void, std::string> run(const Dispatcher& dispatcher);

}  // namespace zemvo::shell::win32
