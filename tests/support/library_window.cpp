// A client window made by a process that has the given files mapped, as a game's process has its
// game library loaded: what /proc/PID/maps shows of a library is its mapped file. With --net-wm-pid
// it names its process in _NET_WM_PID, as GLFW does; with --retain its window outlives it. Prints
// "ready <window>" and, unless retained, stays until its standard input ends.
// usage: library_window CLASS INSTANCE [--map FILE]... [--net-wm-pid] [--retain]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s CLASS INSTANCE [--map FILE]... [--net-wm-pid] [--retain]\n", argv[0]);
        return 2;
    }
    bool retain = false, netWmPid = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--retain") == 0) retain = true;
        else if (std::strcmp(argv[i], "--net-wm-pid") == 0) netWmPid = true;
        else if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc) {
            const int fd = open(argv[++i], O_RDONLY);
            if (fd < 0 || mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
                std::perror(argv[i]);
                return 1;
            }
        }
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 200, 150, 0, 0, 0);
    XClassHint hint;
    hint.res_name = argv[2];
    hint.res_class = argv[1];
    XSetClassHint(d, w, &hint);
    if (netWmPid) {
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XMapWindow(d, w);
    if (retain) XSetCloseDownMode(d, RetainPermanent);
    XSync(d, False);
    std::printf("ready %lu\n", w);
    std::fflush(stdout);
    if (retain) return 0;
    char c;
    while (read(0, &c, 1) > 0) {
    }
    XCloseDisplay(d);
    return 0;
}
