// What it costs to find the game libraries of a window's process: one read of a memory map of a
// Java virtual machine's size (written out in a stand-in /proc: with no game library, read to its
// end; with GLFW near its top, read no further than that line), and of the real processes named.
// With --burst N, on the X display: N new clients (connections of this process, whose own map is
// made a Java virtual machine's size) each with a window, listed at once, as the X11 layer takes
// them in while the click thread's passes go on: the passes' calls before a press (the hotkey, the
// button, the two lookups, the window in front), timed, until every client is known. Prints figures.
// usage: owner_lookup_bench [--burst N] [PID...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/process_libraries.h"
#include "platform/virtual_keys.h"
#include "platform/x11/x11_test_hooks.h"

namespace {

constexpr int kRounds = 200;

double MedianUs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median time of a lookup.
double LookupUs(long pid, const char* folder) {
    std::vector<double> times;
    LibrariesOf(pid, folder);
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        LibrariesOf(pid, folder);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return MedianUs(times);
}

// A map of lines as a Java virtual machine's: its libraries, the jars it reads, anonymous memory.
std::string JvmMap(int lines, int glfwAt) {
    std::string text;
    char line[256];
    for (int i = 0; i < lines; ++i) {
        const unsigned long a = 0x7f0000000000ul + 0x10000ul * static_cast<unsigned long>(i);
        if (i == glfwAt) {
            std::snprintf(line, sizeof line, "%lx-%lx r-xp 00000000 fe:01 77 /tmp/lwjgluser/3.3.1/libglfw.so\n", a, a + 4096);
        } else if (i % 4 == 0) {
            std::snprintf(line, sizeof line, "%lx-%lx r--p 00000000 fe:01 %d /usr/lib/jvm/java-17-openjdk-amd64/lib/libjvm.so\n",
                          a, a + 4096, i);
        } else if (i % 4 == 1) {
            std::snprintf(line, sizeof line, "%lx-%lx r--s 00001000 fe:01 %d /home/user/.game/libraries/lib-%d.jar\n", a,
                          a + 4096, i, i);
        } else {
            std::snprintf(line, sizeof line, "%lx-%lx rw-p 00000000 00:00 0 \n", a, a + 4096);
        }
        text += line;
    }
    return text;
}

void WriteProcess(const std::string& folder, long pid, const std::string& maps) {
    const std::string dir = folder + "/" + std::to_string(pid);
    mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/stat") << pid << " (java) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 40 0 12345 0 0\n";
    std::ofstream(dir + "/maps") << maps;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// This process's own map made as long as a Java virtual machine's: a file mapped at many places,
// each its own line.
size_t GrowOwnMap(const std::string& folder, int lines) {
    const std::string path = folder + "/lib/jvm/java-17-openjdk-amd64/lib/libjvm-stand-in.so";
    for (const char* sub : {"/lib", "/lib/jvm", "/lib/jvm/java-17-openjdk-amd64", "/lib/jvm/java-17-openjdk-amd64/lib"})
        mkdir((folder + sub).c_str(), 0755);
    std::ofstream(path) << std::string(4096 * 2, 'x');
    const int fd = open(path.c_str(), O_RDONLY);
    for (int i = 0; i < lines && fd >= 0; ++i) mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, (i % 2) * 4096);
    if (fd >= 0) close(fd);
    std::ifstream maps("/proc/self/maps");
    size_t bytes = 0;
    int count = 0;
    for (std::string line; std::getline(maps, line);) bytes += line.size() + 1, ++count;
    std::printf("this process's map: %d lines, %zu KiB\n", count, bytes / 1024);
    return bytes;
}

void SetList(Display* d, const char* name, const std::vector<Window>& windows) {
    std::vector<unsigned long> items(windows.begin(), windows.end());
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

// N new clients at once, and the passes' calls until the layer knows every one.
int Burst(int clients) {
    if (const char* error = Platform::Open()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    Display* d = XOpenDisplay(nullptr);
    const Window game = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XClassHint hint{const_cast<char*>("GLFW30"), const_cast<char*>("GLFW30")};
    XSetClassHint(d, game, &hint);
    XMapWindow(d, game);
    std::vector<Window> list = {game};
    SetList(d, "_NET_CLIENT_LIST_STACKING", list);
    SetList(d, "_NET_ACTIVE_WINDOW", {game});
    XSync(d, False);
    X11Layer::Sync();
    std::vector<Display*> connections;
    for (int i = 0; i < clients; ++i) {
        Display* c = XOpenDisplay(nullptr);
        if (!c) break;
        const Window w = XCreateSimpleWindow(c, DefaultRootWindow(c), 10, 10, 50, 50, 0, 0, 0);
        XMapWindow(c, w);
        XSync(c, False);
        connections.push_back(c);
        list.insert(list.begin(), w);
    }
    const unsigned long mapsBefore = X11Layer::CountedOwners().mapsRead;
    SetList(d, "_NET_CLIENT_LIST_STACKING", list);
    XSync(d, False);
    // The calls of a pass before its press, in the pass's order.
    std::vector<double> passes;
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 10000; ++pass) {
        const auto passStart = std::chrono::steady_clock::now();
        Platform::IsKeyDown(0x77);
        Platform::IsKeyDown(Vk::LButton);
        Platform::Window found = Platform::FindTopLevelWindow("LWJGL");
        if (!found) found = Platform::FindTopLevelWindow("GLFW30");
        const bool front = found != 0 && found == Platform::ForegroundWindow();
        passes.push_back(MsSince(passStart));
        if (front) break;
    }
    const double total = MsSince(start);
    const unsigned long maps = X11Layer::CountedOwners().mapsRead - mapsBefore;
    std::vector<double> sorted = passes;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%zu new clients listed at once: known after %zu passes, %.1f ms in all (%.2f ms a client); "
                "%lu maps read\n", connections.size(), passes.size(), total, total / connections.size(), maps);
    std::printf("  a pass's calls before its press: longest %.2f ms, median %.3f ms\n", sorted.back(),
                sorted[sorted.size() / 2]);
    for (Display* c : connections) XCloseDisplay(c);
    XCloseDisplay(d);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/clicker-owner-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    constexpr int kLines = 4000;
    const std::string none = JvmMap(kLines, -1), early = JvmMap(kLines, 40);
    WriteProcess(folder, 100, none);
    WriteProcess(folder, 200, early);
    std::printf("stand-in Java virtual machine's map: %d lines, %zu KiB\n", kLines, none.size() / 1024);
    std::printf("  no game library (read to its end): %.1f us a lookup (median of %d)\n",
                LookupUs(100, folder.c_str()), kRounds);
    std::printf("  GLFW on line 41 (read no further): %.1f us a lookup\n", LookupUs(200, folder.c_str()));
    int burst = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--burst" && i + 1 < argc) {
            burst = std::atoi(argv[++i]);
            continue;
        }
        const long pid = std::atol(argv[i]);
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        int lines = 0;
        for (std::string line; std::getline(maps, line);) ++lines;
        const ProcessLibraries found = LibrariesOf(pid);
        std::printf("process %ld (%d lines; GLFW %s, LWJGL %s): %.1f us a lookup\n", pid, lines,
                    found.glfw ? "yes" : "no", found.lwjgl ? "yes" : "no", LookupUs(pid, "/proc"));
    }
    int status = 0;
    if (burst > 0) {
        GrowOwnMap(folder, kLines);
        status = Burst(burst);
    }
    const int removed = std::system(("rm -rf '" + folder + "'").c_str());  // NOLINT(concurrency-mt-unsafe)
    return status == 0 && removed == 0 ? 0 : 1;
}
