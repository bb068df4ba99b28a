// The game libraries a process on this machine has loaded, from its memory map in /proc: what made
// its windows, where X11 has no window class that says so (on Windows every GLFW 3 window is of
// class "GLFW30" and every LWJGL 2 window of class "LWJGL").
//
// A mapped file counts by its base name alone, never its folder: GLFW as libglfw.so or
// libglfw.so.<version> (a game's own copy, as the Java game library extracts it to a folder of
// its own, or the system's); LWJGL 2's native library as liblwjgl64.so or liblwjgl.so. Only the
// process's map is read, from a path built from the number; a process whose map cannot be read
// (another user's, one a security module hides, one that ended) has none. The map of a Java
// virtual machine runs to thousands of lines: it is read in bounded chunks, up to a bound, and no
// further than GLFW's line.
//
// Nothing is kept here: what a process has loaded changes (a game loads GLFW after its launcher's
// window is up; exec() makes it another program), and the X11 layer reads it once for each new X
// client of the process, the moment that client is first met.
#pragma once

#include <cstddef>

struct ProcessLibraries {
    bool glfw = false;
    bool lwjgl = false;  // LWJGL's native library: LWJGL 2's, or LWJGL 3's core, which loads GLFW too
};

// What a process's map (the text of /proc/PID/maps) says; reads at most maxBytes of it. A line that
// the bound cuts is not read as a whole one.
ProcessLibraries ScanMaps(int fd, size_t maxBytes);

// Whether a path's base name is one of GLFW's, or one of LWJGL's.
bool IsGlfwLibrary(const char* path, size_t length);
bool IsLwjglLibrary(const char* path, size_t length);

constexpr size_t kMapsBytesRead = 8u << 20;

// The libraries of process pid now, from procFolder (/proc; another folder for tests). None for a
// number that names no process.
ProcessLibraries LibrariesOf(long pid, const char* procFolder = "/proc");
