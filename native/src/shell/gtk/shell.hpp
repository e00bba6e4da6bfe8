#pragma once
// The window shell: one window whose whole client area is the web view showing
// the embedded page, with the bridge in place.
#include "bridge/dispatcher.hpp"
#include "shell/gtk/rendering.hpp"

#include <expected>
#include <string>

namespace zemvo::shell {

// Builds the window, loads the page and runs the event loop until the window
// closes. Fails (with the reason) only when the shell cannot be built.
std::expected<void, std::string> run(const Dispatcher& dispatcher, RenderingPath rendering);

}  // namespace zemvo::shell
