// A game's window made with GLFW 3, as games make it: a title that holds the game's version, an
// OpenGL context, the game's loop; nothing of the program's to set (RESOURCE_NAME left alone). It
// prints "ready <X window>", then a line for every left-button event that reaches the window:
// "<steady microseconds> press|release button=0", the user's own among them (GLFW does not say
// which were posted).
//
// Built three times: linked with the system's libglfw.so.3; (GLFW_LOADED) with no link to GLFW, the
// library loaded with dlopen() from the path given, as the Java game library loads the copy of GLFW
// that it extracts to a folder of its own; and (GLFW_WITH_GTK) linked, with a GTK 3 file chooser
// of the game's own, as a game's "Open File" dialog is.
//   --splash keep|close  (loaded only) first a launcher's window, plain Xlib on a connection of
//                        its own, before GLFW is loaded: "splash <X window>"; GLFW is loaded once a
//                        line comes on standard input, the launcher's window kept or closed first
//   --dialog             (with GTK) the file chooser, once the game's window is up:
//                        "dialog <X window>"
//   --exec PROGRAM ARG...  once a line comes on standard input, exec()s the program (which writes
//                        on, to the same output), as a launcher that becomes the game does
// usage: glfw_game TITLE X Y SECONDS [LIBGLFW] [--splash keep|close] [--dialog] [--exec PROGRAM ARG...]
#include <GLFW/glfw3.h>

#ifdef GLFW_LOADED
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <type_traits>
#else
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#endif

#ifdef GLFW_WITH_GTK
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#endif

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The calls the game makes, from the linked library or the loaded one.
struct Glfw {
    int (*init)();
    void (*windowHint)(int, int);
    GLFWwindow* (*createWindow)(int, int, const char*, GLFWmonitor*, GLFWwindow*);
    void (*setWindowPos)(GLFWwindow*, int, int);
    GLFWmousebuttonfun (*setMouseButtonCallback)(GLFWwindow*, GLFWmousebuttonfun);
    void (*waitEventsTimeout)(double);
    int (*windowShouldClose)(GLFWwindow*);
    void (*terminate)();
    unsigned long (*x11Window)(GLFWwindow*);
    void (*makeContextCurrent)(GLFWwindow*);
    void (*swapBuffers)(GLFWwindow*);
    GLFWglproc (*getProcAddress)(const char*);
};

#ifdef GLFW_LOADED
bool Load(Glfw* g, const char* path) {
    void* lib = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!lib) {
        std::fprintf(stderr, "cannot load %s: %s\n", path ? path : "(no path)", dlerror());
        return false;
    }
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        return fn != nullptr;
    };
    return get(g->init, "glfwInit") && get(g->windowHint, "glfwWindowHint") &&
           get(g->createWindow, "glfwCreateWindow") && get(g->setWindowPos, "glfwSetWindowPos") &&
           get(g->setMouseButtonCallback, "glfwSetMouseButtonCallback") &&
           get(g->waitEventsTimeout, "glfwWaitEventsTimeout") && get(g->windowShouldClose, "glfwWindowShouldClose") &&
           get(g->terminate, "glfwTerminate") && get(g->x11Window, "glfwGetX11Window") &&
           get(g->makeContextCurrent, "glfwMakeContextCurrent") && get(g->swapBuffers, "glfwSwapBuffers") &&
           get(g->getProcAddress, "glfwGetProcAddress");
}
#else
unsigned long X11Window(GLFWwindow* window) { return glfwGetX11Window(window); }

bool Load(Glfw* g, const char*) {
    *g = {glfwInit,          glfwWindowHint,        glfwCreateWindow, glfwSetWindowPos, glfwSetMouseButtonCallback,
          glfwWaitEventsTimeout, glfwWindowShouldClose, glfwTerminate,   X11Window, glfwMakeContextCurrent,
          glfwSwapBuffers,   glfwGetProcAddress};
    return true;
}
#endif

long long NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OnButton(GLFWwindow*, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    std::printf("%lld %s button=0\n", NowUs(), action == GLFW_PRESS ? "press" : "release");
    std::fflush(stdout);
}

// A line has come on standard input (or it ended).
bool LineCame(bool wait) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, wait ? -1 : 0) <= 0) return false;
    char c;
    while (read(0, &c, 1) == 1 && c != '\n') {
    }
    return true;
}

#ifdef GLFW_LOADED
// A launcher's window before the game loads GLFW, on a connection of its own; closed, or kept.
void Splash(bool keep) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 400, 40, 200, 120, 0, 0, 0);
    XStoreName(d, w, "Blockgame Launcher");
    XMapWindow(d, w);
    XSync(d, False);
    std::printf("splash %lu\n", w);
    std::fflush(stdout);
    LineCame(true);
    if (!keep) XCloseDisplay(d);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TITLE X Y SECONDS [LIBGLFW] [--splash keep|close] [--dialog] [--exec ...]\n",
                     argv[0]);
        return 2;
    }
    const char* library = nullptr;
    const char* splash = nullptr;
    bool dialog = false;
    std::vector<char*> exec;
    for (int i = 5; i < argc; ++i) {
        if (std::strcmp(argv[i], "--splash") == 0 && i + 1 < argc) splash = argv[++i];
        else if (std::strcmp(argv[i], "--dialog") == 0) dialog = true;
        else if (std::strcmp(argv[i], "--exec") == 0) exec.assign(argv + i + 1, argv + argc), i = argc;
        else library = argv[i];
    }
#ifdef GLFW_LOADED
    if (splash) Splash(std::strcmp(splash, "keep") == 0);
#else
    if (splash) return 2;
#endif
    Glfw glfw{};
    if (!Load(&glfw, library) || !glfw.init()) return 1;
    GLFWwindow* window = glfw.createWindow(300, 300, argv[1], nullptr, nullptr);
    const bool drawn = window != nullptr;
    if (!window) {
        // Where the X server has no OpenGL, a game would not run; the window is what counts here.
        glfw.windowHint(GLFW_CLIENT_API, GLFW_NO_API);
        window = glfw.createWindow(300, 300, argv[1], nullptr, nullptr);
    }
    if (!window) return 1;
    glfw.setWindowPos(window, std::atoi(argv[2]), std::atoi(argv[3]));
    glfw.setMouseButtonCallback(window, OnButton);
    std::printf("ready %lu\n", glfw.x11Window(window));
    std::fflush(stdout);
#ifdef GLFW_WITH_GTK
    if (dialog) {
        gtk_init(nullptr, nullptr);
        GtkWidget* chooser = gtk_file_chooser_dialog_new("Open File", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                         GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_move(GTK_WINDOW(chooser), 400, 40);
        gtk_widget_show_all(chooser);
        while (gtk_events_pending()) gtk_main_iteration();
        std::printf("dialog %lu\n", GDK_WINDOW_XID(gtk_widget_get_window(chooser)));
        std::fflush(stdout);
    }
#else
    if (dialog) return 2;
#endif
    // A frame a turn, as a game draws: the window's picture follows its size (a compositor that
    // tiles the window takes input over the picture it has).
    using Clear = void (*)(unsigned);
    Clear clear = nullptr;
    if (drawn) {
        glfw.makeContextCurrent(window);
        clear = reinterpret_cast<Clear>(glfw.getProcAddress("glClear"));
    }
    const long long end = NowUs() + std::atoll(argv[4]) * 1000000LL;
    while (!glfw.windowShouldClose(window) && NowUs() < end) {
        if (clear) {
            clear(0x00004000);  // GL_COLOR_BUFFER_BIT
            glfw.swapBuffers(window);
        }
#ifdef GLFW_WITH_GTK
        while (dialog && gtk_events_pending()) gtk_main_iteration();
#endif
        glfw.waitEventsTimeout(0.01);
        if (!exec.empty() && LineCame(false)) {
            exec.push_back(nullptr);
            execv(exec[0], exec.data());
            return 1;
        }
    }
    glfw.terminate();
    return 0;
}
