// A stand-in for what takes the keyboard away from the desktop: a screen locker (a full-screen
// override-redirect window) or a menu (a small override-redirect popup), each holding an active
// keyboard and pointer grab, as they do. Prints "grabbed" once the keyboard is its own, holds the
// grabs until stdin closes, then lets go and ends.
// While another client holds the pointer (a button held over a window grabs it for that window's
// client until the release), the pointer grab is retried, as a locker does; the keyboard is taken
// at once.
// usage: grab_window locker|menu [X Y W H]
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool GrabPointer(Display* d, Window w) {
    return XGrabPointer(d, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                        GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    const bool locker = argc > 1 && std::strcmp(argv[1], "locker") == 0;
    if (argc < 2 || (!locker && argc < 6)) {
        std::fprintf(stderr, "usage: %s locker|menu [X Y W H]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    int x = 0, y = 0;
    unsigned w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    if (!locker) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = static_cast<unsigned>(std::atoi(argv[4]));
        h = static_cast<unsigned>(std::atoi(argv[5]));
    }
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = locker ? BlackPixel(d, screen) : WhitePixel(d, screen);
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
    const Window win = XCreateWindow(d, RootWindow(d, screen), x, y, w, h, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
    XMapRaised(d, win);
    XSync(d, False);

    bool keyboard = false;
    for (int i = 0; i < 500 && !keyboard; ++i) {
        keyboard = XGrabKeyboard(d, win, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!keyboard) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!keyboard) {
        std::fprintf(stderr, "the keyboard could not be grabbed\n");
        return 1;
    }
    bool pointer = GrabPointer(d, win);
    XSync(d, False);
    std::printf("grabbed\n");
    std::fflush(stdout);

    // Until stdin closes: what reaches the grab is read and dropped.
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 20) > 0) {
            char buf[64];
            if (read(0, buf, sizeof buf) <= 0) break;
        }
        if (!pointer) pointer = GrabPointer(d, win);
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
        }
    }
    XUngrabPointer(d, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
    XDestroyWindow(d, win);
    XCloseDisplay(d);
    return 0;
}
