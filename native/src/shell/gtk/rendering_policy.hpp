#pragma once
#include "shell/gtk/rendering.hpp"

#include <webkit2/webkit2.h>

namespace zemvo::shell {

// Chooses how the window draws on this machine and, for the software path,
// tells the toolkit and the engine to leave GL alone. Call before any thread
// starts and before the toolkit does.
RenderingPath prepare_rendering();

// The web view's settings for that path: compositing off where the only GL
// is a software renderer, the engine's GPU compositing otherwise.
WebKitSettings* make_view_settings(RenderingPath path);

}  // namespace zemvo::shell
