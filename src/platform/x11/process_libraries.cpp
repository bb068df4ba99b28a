#include "platform/x11/process_libraries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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
        const size_t room = sizeof buf - kept, left = maxBytes - total;
        const ssize_t n = left == 0 ? 0 : read(fd, buf + kept, room < left ? room : left);
        if (n < 0 && errno == EINTR) continue;
        const size_t got = n > 0 ? static_cast<size_t>(n) : 0;
        total += got;
        const bool cut = total >= maxBytes, atEnd = got == 0 || cut;
        const size_t filled = kept + got;
        size_t start = 0;
        while (start < filled) {
            const char* newline = static_cast<const char*>(std::memchr(buf + start, '\n', filled - start));
            // The last line counts without its newline only at the map's end: where the bound cut
            // it, what is left of its path is not the path.
            if (!newline && (!atEnd || cut)) break;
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

ProcessLibraries LibrariesOf(long pid, const char* procFolder) {
    if (pid <= 0) return {};
    char path[256];
    std::snprintf(path, sizeof path, "%s/%ld/maps", procFolder, pid);
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ProcessLibraries libraries = ScanMaps(fd, kMapsBytesRead);
    close(fd);
    return libraries;
}
