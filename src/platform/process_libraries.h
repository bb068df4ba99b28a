// The game libraries a process on this machine has loaded, from its memory map in /proc: what made
// its windows, where X11 has no window class that says so (on Windows every GLFW 3 window is of
// class "GLFW30" and every LWJGL 2 window of class "LWJGL").
//
// A mapped file counts by its base name alone, never its folder: GLFW as libglfw.so or
// libglfw.so.<version> (a game's own copy, as the Java game library extracts it to a folder of
// its own, or the system's); LWJGL 2's native library as liblwjgl64.so or liblwjgl.so. Only the
// process's stat (for its start time) and maps are read, from a path built from the number; a
// process whose maps cannot be read (another user's, one a security module hides, one that ended)
// has none. The map of a Java virtual machine runs to thousands of lines: it is read in bounded
// chunks, up to a bound, and no further than GLFW's line.
#pragma once

#include <cstddef>
#include <unordered_map>

struct ProcessLibraries {
    bool glfw = false;
    bool lwjgl = false;  // LWJGL's native library: LWJGL 2's, or LWJGL 3's core, which loads GLFW too
};

// What a process's map (the text of /proc/PID/maps) says; reads at most maxBytes of it.
ProcessLibraries ScanMaps(int fd, size_t maxBytes);

// Whether a path's base name is one of GLFW's, or one of LWJGL's.
bool IsGlfwLibrary(const char* path, size_t length);
bool IsLwjglLibrary(const char* path, size_t length);

constexpr size_t kMapsBytesRead = 8u << 20;

// What each process is known to have loaded, by its number and its start time: a number that a
// new process reuses is read again. Bounded: when it holds kProcessesKept, it starts over.
struct LibraryCache {
    struct Entry {
        unsigned long long startTime;
        ProcessLibraries libraries;
    };
    std::unordered_map<long, Entry> byPid;
    unsigned long mapsRead = 0;  // maps read so far, for tests and the benchmark
};
constexpr size_t kProcessesKept = 256;

// The libraries of process pid, from procFolder (/proc; another folder for tests), read once per
// process. None for a number that names no process.
ProcessLibraries LibrariesOf(LibraryCache& cache, long pid, const char* procFolder = "/proc");
