#include "platform/process_libraries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The base name of a mapped file's path: what follows its last slash, without the " (deleted)"
// that the kernel adds once the file is gone from its folder (a game's natives, extracted to a
// temporary folder and removed after loading).
void BaseName(const char* path, size_t length, const char** name, size_t* nameLength) {
    constexpr char kDeleted[] = " (deleted)";
    constexpr size_t kDeletedLength = sizeof kDeleted - 1;
    if (length >= kDeletedLength && std::memcmp(path + length - kDeletedLength, kDeleted, kDeletedLength) == 0)
        length -= kDeletedLength;
    size_t start = length;
    while (start > 0 && path[start - 1] != '/') --start;
    *name = path + start;
    *nameLength = length - start;
}

bool Is(const char* name, size_t length, const char* wanted) {
    return length == std::strlen(wanted) && std::memcmp(name, wanted, length) == 0;
}

// Reads the whole of a small file (a process's stat) into buf; its length, or -1.
ssize_t ReadSmall(const char* path, char* buf, size_t cap) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    size_t got = 0;
    while (got + 1 < cap) {
        const ssize_t n = read(fd, buf + got, cap - 1 - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    buf[got] = '\0';
    return static_cast<ssize_t>(got);
}

// A process's start time, in clock ticks since the boot: field 22 of its stat, counted after the
// command's closing parenthesis (the command may hold blanks and parentheses). False where there
// is no such process.
bool StartTime(const char* procFolder, long pid, unsigned long long* start) {
    char path[256], stat[1024];
    std::snprintf(path, sizeof path, "%s/%ld/stat", procFolder, pid);
    if (ReadSmall(path, stat, sizeof stat) <= 0) return false;
    const char* p = std::strrchr(stat, ')');
    if (!p) return false;
    ++p;
    for (int field = 3; field < 22; ++field) {  // to the blank before field 22
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
        if (!*p) return false;
    }
    char* end = nullptr;
    *start = std::strtoull(p, &end, 10);
    return end != p;
}

}  // namespace

bool IsGlfwLibrary(const char* path, size_t length) {
    const char* name;
    size_t n;
    BaseName(path, length, &name, &n);
    constexpr char kGlfw[] = "libglfw.so";
    constexpr size_t kGlfwLength = sizeof kGlfw - 1;
    return n >= kGlfwLength && std::memcmp(name, kGlfw, kGlfwLength) == 0 && (n == kGlfwLength || name[kGlfwLength] == '.');
}

bool IsLwjglLibrary(const char* path, size_t length) {
    const char* name;
    size_t n;
    BaseName(path, length, &name, &n);
    return Is(name, n, "liblwjgl64.so") || Is(name, n, "liblwjgl.so");
}

ProcessLibraries ScanMaps(int fd, size_t maxBytes) {
    ProcessLibraries found;
    // A line's mapped file is what follows its last slash ("address perms offset dev inode path");
    // anonymous memory, [heap] and [stack] have none. Lines split across chunks are carried over;
    // one longer than the buffer (no path is) is dropped.
    char buf[16384];
    size_t kept = 0, total = 0;
    for (;;) {
        const ssize_t n = read(fd, buf + kept, sizeof buf - kept);
        if (n < 0 && errno == EINTR) continue;
        const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
        total += got;
        const bool atEnd = got == 0 || total >= maxBytes;
        const size_t filled = kept + got;
        size_t start = 0;
        while (start < filled) {
            const char* newline = static_cast<const char*>(std::memchr(buf + start, '\n', filled - start));
            if (!newline && !atEnd) break;
            const size_t end = newline ? static_cast<size_t>(newline - buf) : filled;
            const char* line = buf + start;
            const size_t length = end - start;
            if (std::memchr(line, '/', length)) {
                found.glfw = found.glfw || IsGlfwLibrary(line, length);
                found.lwjgl = found.lwjgl || IsLwjglLibrary(line, length);
                if (found.glfw) return found;  // GLFW decides the class, whatever else is there
            }
            start = end + 1;
        }
        if (atEnd) return found;
        kept = start < filled ? filled - start : 0;
        if (kept == sizeof buf) kept = 0;
        std::memmove(buf, buf + start, kept);
    }
}

ProcessLibraries LibrariesOf(LibraryCache& cache, long pid, const char* procFolder) {
    unsigned long long start = 0;
    if (pid <= 0 || !StartTime(procFolder, pid, &start)) return {};
    auto it = cache.byPid.find(pid);
    if (it != cache.byPid.end() && it->second.startTime == start) return it->second.libraries;
    if (cache.byPid.size() >= kProcessesKept) cache.byPid.clear();

    ProcessLibraries libraries;
    char path[256];
    std::snprintf(path, sizeof path, "%s/%ld/maps", procFolder, pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        libraries = ScanMaps(fd, kMapsBytesRead);
        close(fd);
        ++cache.mapsRead;
    }
    // The same process from before the map to after it: else the number was reused meanwhile, and
    // what was read is the new process's, to be read again at the next look.
    unsigned long long after = 0;
    if (!StartTime(procFolder, pid, &after) || after != start) return libraries;
    cache.byPid[pid] = {start, libraries};
    return libraries;
}
