// What it costs to find the game libraries of a window's process: one lookup against a memory map
// of a Java virtual machine's size (written out in a stand-in /proc: with no game library, read to
// its end; with GLFW near its top, read no further than that line), the same process again (from
// the cache), and the real processes named. Prints figures.
// usage: owner_lookup_bench [PID...]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process_libraries.h"

namespace {

constexpr int kRounds = 200;

double MedianUs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median time of a lookup, uncached (each round with an empty cache) or cached.
double LookupUs(long pid, const char* folder, bool cached) {
    std::vector<double> times;
    LibraryCache cache;
    LibrariesOf(cache, pid, folder);
    for (int i = 0; i < kRounds; ++i) {
        if (!cached) cache = LibraryCache{};
        const auto start = std::chrono::steady_clock::now();
        LibrariesOf(cache, pid, folder);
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
                LookupUs(100, folder.c_str(), false), kRounds);
    std::printf("  GLFW on line 41 (read no further): %.1f us a lookup\n", LookupUs(200, folder.c_str(), false));
    std::printf("  the same process again (its start time read, the answer cached): %.1f us\n",
                LookupUs(100, folder.c_str(), true));
    for (int i = 1; i < argc; ++i) {
        const long pid = std::atol(argv[i]);
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        int lines = 0;
        for (std::string line; std::getline(maps, line);) ++lines;
        LibraryCache cache;
        const ProcessLibraries found = LibrariesOf(cache, pid);
        std::printf("process %ld (%d lines; GLFW %s, LWJGL %s): %.1f us a lookup, %.1f us cached\n", pid, lines,
                    found.glfw ? "yes" : "no", found.lwjgl ? "yes" : "no", LookupUs(pid, "/proc", false),
                    LookupUs(pid, "/proc", true));
    }
    const int status = std::system(("rm -rf '" + folder + "'").c_str());  // NOLINT(concurrency-mt-unsafe)
    return status == 0 ? 0 : 1;
}
