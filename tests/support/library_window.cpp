// A process that makes windows as a game's process does, one command a line on its standard input:
//   map FILE                     maps the file, as a process loads a library (/proc/PID/maps shows it)
//   connect                      opens a connection to the display, used from then on
//   helper                       makes GLFW's helper window on it: InputOnly, 1x1 at the root's (0, 0)
//   window CLASS INSTANCE [WORD...]  makes a client window and maps it; with "leader" it names a
//                                WM_CLIENT_LEADER of its connection's, as toolkits' windows do; with
//                                "hidden" it is not mapped yet; with "net-wm-pid" it names its
//                                process in _NET_WM_PID, as GLFW does
//   show                         maps the last window made
//   retain                       the connection's windows outlive it
//   close                        closes the connection
//   exec PROGRAM                 becomes another program, which reads on (exec closes X connections)
// Each is answered on standard output once the server has done it: "window <id>" for a window,
// "ok" for the rest, "error" for one that failed. It ends at the end of its input.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

Display* g_display = nullptr;
Window g_last = 0;

bool MakeWindow(const std::string& cls, const std::string& instance, const std::vector<std::string>& words) {
    if (!g_display) return false;
    auto has = [&](const char* word) {
        for (const std::string& w : words)
            if (w == word) return true;
        return false;
    };
    Display* d = g_display;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 200, 150, 0, 0, 0);
    XClassHint hint;
    hint.res_name = const_cast<char*>(instance.c_str());
    hint.res_class = const_cast<char*>(cls.c_str());
    XSetClassHint(d, w, &hint);
    if (has("leader")) {
        const Window leader = XCreateWindow(d, DefaultRootWindow(d), 10, 10, 10, 10, 0, 0, InputOnly, CopyFromParent,
                                            0, nullptr);
        XChangeProperty(d, w, XInternAtom(d, "WM_CLIENT_LEADER", False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&leader), 1);
    }
    if (has("net-wm-pid")) {
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (!has("hidden")) XMapWindow(d, w);
    XSync(d, False);
    g_last = w;
    return true;
}

bool Do(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (command == "map" && words.size() == 1) {
        const int fd = open(words[0].c_str(), O_RDONLY);
        return fd >= 0 && mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0) != MAP_FAILED;
    }
    if (command == "connect") {
        g_display = XOpenDisplay(nullptr);
        return g_display != nullptr;
    }
    if (command == "helper" && g_display) {
        XCreateWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        XSync(g_display, False);
        return true;
    }
    if (command == "show" && g_display && g_last) {
        XMapWindow(g_display, g_last);
        XSync(g_display, False);
        return true;
    }
    if (command == "retain" && g_display) {
        XSetCloseDownMode(g_display, RetainPermanent);
        XSync(g_display, False);
        return true;
    }
    if (command == "close" && g_display) {
        XCloseDisplay(g_display);
        g_display = nullptr;
        g_last = 0;
        return true;
    }
    if (command == "exec" && words.size() == 1) {
        std::printf("ok\n");
        std::fflush(stdout);
        execl(words[0].c_str(), words[0].c_str(), static_cast<char*>(nullptr));
        return false;
    }
    return false;
}

}  // namespace

int main() {
    char buf[4096];
    while (std::fgets(buf, sizeof buf, stdin)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("window ", 0) == 0) {
            std::istringstream in(line.substr(7));
            std::string cls, instance;
            in >> cls >> instance;
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            if (MakeWindow(cls, instance, words)) std::printf("window %lu\n", g_last);
            else std::printf("error\n");
        } else {
            std::printf(Do(line) ? "ok\n" : "error\n");
        }
        std::fflush(stdout);
    }
    if (g_display) XCloseDisplay(g_display);
    return 0;
}
