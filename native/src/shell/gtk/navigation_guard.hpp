#pragma once
#include <webkit2/webkit2.h>

namespace zemvo::shell {

// Keeps the page in place: a file or link dropped on the window, or any other
// attempt to leave the program's own scheme, is ignored, so a foreign page can
// never replace the map or reach the bridge.
void guard_navigation(WebKitWebView* view);

}  // namespace zemvo::shell
