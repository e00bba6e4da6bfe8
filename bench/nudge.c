/* Someone using the window, for the idle benchmark's "in use" mode: moves the
   pointer one pixel back and forth at X Y every PERIOD_MS until killed, and
   gives the keyboard focus to the top-level window under it, as a window
   manager would on a click. The window sees ordinary pointer motion and
   focus, as from a mouse. With PERIOD_MS 0 it moves the pointer there once
   and exits (to park it off every window).

     nudge X Y PERIOD_MS
*/
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: nudge X Y PERIOD_MS\n");
        return 2;
    }
    int x = atoi(argv[1]), y = atoi(argv[2]);
    long period = atol(argv[3]);
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "nudge: cannot open display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    struct timespec pause = {period / 1000, (period % 1000) * 1000000};
    for (int i = 0;; i++) {
        XWarpPointer(d, None, root, 0, 0, 0, 0, x + (i & 1), y);
        Window r, top, focus;
        int rx, ry, wx, wy, revert;
        unsigned mask;
        XQueryPointer(d, root, &r, &top, &rx, &ry, &wx, &wy, &mask);
        XGetInputFocus(d, &focus, &revert);
        if (top != None && focus != top) XSetInputFocus(d, top, RevertToParent, CurrentTime);
        XFlush(d);
        if (period <= 0) return 0;
        nanosleep(&pause, NULL);
    }
}
