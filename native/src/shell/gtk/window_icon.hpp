#pragma once
#include <gtk/gtk.h>

namespace zemvo::shell {

// Gives the window the program's own icon in all its sizes.
void set_window_icon(GtkWindow* window);

}  // namespace zemvo::shell
