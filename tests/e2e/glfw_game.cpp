// A game's window made with GLFW 3, as games make it: a title that holds the game's version, an
// OpenGL context, the game's loop; nothing of the program's to set (RESOURCE_NAME left alone). It
// prints "ready <X window>", then a line for every left-button event that reaches the window:
// "<steady microseconds> press|release button=0", the user's own among them (GLFW does not say
// which were posted).
//
// Built twice: linked with the system's libglfw.so.3, and (GLFW_LOADED) with no link to GLFW, the
// library loaded with dlopen() from the path given, as the Java game library loads the copy of GLFW
// that it extracts to a folder of its own.
// usage: glfw_game TITLE X Y SECONDS [LIBGLFW]
#include <GLFW/glfw3.h>

#ifdef GLFW_LOADED
#include <dlfcn.h>

#include <type_traits>
#else
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s TITLE X Y SECONDS [LIBGLFW]\n", argv[0]);
        return 2;
    }
    Glfw glfw{};
    if (!Load(&glfw, argc > 5 ? argv[5] : nullptr) || !glfw.init()) return 1;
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
        glfw.waitEventsTimeout(0.01);
    }
    glfw.terminate();
    return 0;
}
