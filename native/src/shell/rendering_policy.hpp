#pragma once
#include <webkit2/webkit2.h>

namespace zemvo::shell {

// The web view's settings for this machine: compositing off where the only GL
// is a software renderer, the engine's GPU compositing otherwise.
WebKitSettings* make_view_settings();

}  // namespace zemvo::shell
