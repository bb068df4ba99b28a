// A busy desktop: COUNT small top-level windows of class "Filler", mapped in a block at (X, Y)
// and left to the window manager, until stdin closes. Prints "ready" once all are on screen.
// usage: desktop_filler COUNT X Y
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s COUNT X Y\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]), x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    std::vector<Window> windows;
    for (int i = 0; i < count; ++i) {
        const int x = x0 + (i % 10) * 50, y = y0 + (i / 10) * 40;
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), x, y, 44, 30, 0, 0, 0x808080);
        const std::string instance = "filler" + std::to_string(i);
        XClassHint hint{const_cast<char*>(instance.c_str()), const_cast<char*>("Filler")};
        XSetClassHint(d, w, &hint);
        // A fixed size: a tiling window manager (dwm) leaves such windows floating where they are.
        XSizeHints size{};
        size.flags = USPosition | USSize | PMinSize | PMaxSize;
        size.x = x;
        size.y = y;
        size.width = size.min_width = size.max_width = 44;
        size.height = size.min_height = size.max_height = 30;
        XSetWMNormalHints(d, w, &size);
        XStoreName(d, w, "Filler");
        XMapWindow(d, w);
        windows.push_back(w);
    }
    XSync(d, False);
    for (int tries = 0; tries < 400; ++tries) {
        int viewable = 0;
        for (Window w : windows) {
            XWindowAttributes wa;
            if (XGetWindowAttributes(d, w, &wa) && wa.map_state == IsViewable) ++viewable;
        }
        if (viewable == count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buf[64];
    while (read(0, buf, sizeof buf) > 0) {
    }
    XCloseDisplay(d);
    return 0;
}
