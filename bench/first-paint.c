/* Watches a region of the X screen and prints the wall-clock time, in
   milliseconds since the epoch, at which at least MIN pixels of one colour
   are first on screen; exits 1 with nothing printed after TIMEOUT ms.
   Reading 1280 x 60 pixels every 10 ms costs well under a millisecond, far
   less than taking screenshots with a separate program each time.

     first-paint RRGGBB MIN X Y W H TIMEOUT_MS
*/
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static int near(unsigned long a, unsigned long b) { return (a > b ? a - b : b - a) <= 3; }

int main(int argc, char **argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: first-paint RRGGBB MIN X Y W H TIMEOUT_MS\n");
        return 2;
    }
    unsigned long rgb = strtoul(argv[1], NULL, 16);
    long min = atol(argv[2]);
    int x = atoi(argv[3]), y = atoi(argv[4]);
    unsigned w = (unsigned)atoi(argv[5]), h = (unsigned)atoi(argv[6]);
    long long until = now_ms() + atoll(argv[7]);
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "first-paint: cannot open display\n");
        return 2;
    }
    Window root = DefaultRootWindow(d);
    struct timespec pause = {0, 10 * 1000000};
    while (now_ms() < until) {
        XImage *img = XGetImage(d, root, x, y, w, h, AllPlanes, ZPixmap);
        long hits = 0;
        if (img) {
            for (unsigned j = 0; j < h; j++)
                for (unsigned i = 0; i < w; i++) {
                    unsigned long p = XGetPixel(img, (int)i, (int)j);
                    if (near((p >> 16) & 255, rgb >> 16 & 255) && near((p >> 8) & 255, rgb >> 8 & 255) &&
                        near(p & 255, rgb & 255))
                        hits++;
                }
            XDestroyImage(img);
        }
        if (hits >= min) {
            printf("%lld\n", now_ms());
            return 0;
        }
        nanosleep(&pause, NULL);
    }
    return 1;
}
