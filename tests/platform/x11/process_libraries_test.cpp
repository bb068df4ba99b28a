// The game libraries a process has loaded, from memory maps written as the kernel writes them, in
// a folder that stands for /proc.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/x11/process_libraries.h"

namespace {

// A line of a memory map with a file's path, as the kernel writes it.
std::string MapLine(const std::string& path, unsigned long address = 0x7f0000000000) {
    char head[128];
    std::snprintf(head, sizeof head, "%lx-%lx r-xp 00000000 fe:01 1234567                    ", address,
                  address + 0x1000);
    return head + path + "\n";
}

// What a Java virtual machine's map holds before a game's natives: thousands of lines of its own
// libraries, anonymous mappings and the jar files it reads.
std::string JvmLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        const unsigned long address = 0x7f0000000000ul + 0x10000ul * static_cast<unsigned long>(i);
        if (i % 3 == 0) lines += MapLine("/usr/lib/jvm/java-17-openjdk-amd64/lib/libjvm.so", address);
        else if (i % 3 == 1) lines += MapLine("/usr/share/java/game-" + std::to_string(i) + ".jar", address);
        else lines += std::to_string(address) + "-" + std::to_string(address + 4096) + " rw-p 00000000 00:00 0 \n";
    }
    return lines;
}

class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/clicker-proc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        const int status = std::system(("rm -rf '" + root + "'").c_str());  // NOLINT(concurrency-mt-unsafe)
        EXPECT_EQ(status, 0) << "the stand-in /proc removed";
    }

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root + "/" + name) << text;
    }
    // A process of the stand-in /proc, with its map unless told not to have one.
    void Process(long pid, const std::string* maps) const {
        mkdir((root + "/" + std::to_string(pid)).c_str(), 0755);
        const std::string mapsPath = root + "/" + std::to_string(pid) + "/maps";
        if (maps) Write(std::to_string(pid) + "/maps", *maps);
        else std::remove(mapsPath.c_str());
    }
    ProcessLibraries Scan(const std::string& text, size_t maxBytes = kMapsBytesRead) const {
        Write("maps", text);
        const int fd = open((root + "/maps").c_str(), O_RDONLY);
        const ProcessLibraries found = ScanMaps(fd, maxBytes);
        close(fd);
        return found;
    }

    std::string root;
};

}  // namespace

TEST(ProcessLibraries, TheBaseNameAloneCounts) {
    struct Case {
        const char* path;
        bool glfw, lwjgl;
    };
    const Case cases[] = {
        {"/usr/lib/x86_64-linux-gnu/libglfw.so.3.3", true, false},
        {"/usr/lib/x86_64-linux-gnu/libglfw.so.3", true, false},
        {"/tmp/lwjgluser/3.3.1-build-7/libglfw.so", true, false},
        {"/home/u/.game/natives/libglfw.so (deleted)", true, false},
        {"/home/u/.game/natives/liblwjgl64.so", false, true},
        {"/usr/lib/jni/liblwjgl.so", false, true},
        {"/tmp/natives/liblwjgl64.so (deleted)", false, true},
        {"/tmp/libglfw.so/libother.so", false, false},       // a folder of that name
        {"/tmp/liblwjgl64.so.d/libopenal.so", false, false},
        {"/usr/lib/x86_64-linux-gnu/libglfw.sox", false, false},
        {"/usr/lib/x86_64-linux-gnu/libglfw3.so", false, false},
        {"/usr/lib/liblwjgl64.so.bak", false, false},
        {"/usr/lib/jni/liblwjgl_opengl.so", false, false},
        {"libglfw.so", true, false},
    };
    for (const Case& c : cases) {
        const std::string path = c.path;
        EXPECT_EQ(IsGlfwLibrary(path.data(), path.size()), c.glfw) << c.path;
        EXPECT_EQ(IsLwjglLibrary(path.data(), path.size()), c.lwjgl) << c.path;
    }
}

TEST_F(Folder, AMapIsReadLineByLineWhateverItsLength) {
    struct Case {
        const char* what;
        std::string maps;
        bool glfw, lwjgl;
    };
    const Case cases[] = {
        {"a Java virtual machine with LWJGL 2's natives far down", JvmLines(4000) + MapLine("/tmp/n/liblwjgl64.so"),
         false, true},
        {"LWJGL 3: its core and GLFW", JvmLines(2000) + MapLine("/tmp/l/liblwjgl.so") + MapLine("/tmp/l/libglfw.so"),
         true, true},
        {"a program linked with GLFW", MapLine("/usr/bin/game") + MapLine("/usr/lib/x86_64-linux-gnu/libglfw.so.3.3"),
         true, false},
        {"nothing of the kind", JvmLines(3000), false, false},
        {"a folder named after GLFW", MapLine("/tmp/libglfw.so/libopenal.so"), false, false},
        {"anonymous mappings and the stack", "7ffd0000-7ffd1000 rw-p 00000000 00:00 0                          [stack]\n",
         false, false},
        {"the last line without its newline", JvmLines(10) + "7f00-7f01 r-xp 0 fe:01 5 /usr/lib/jni/liblwjgl.so",
         false, true},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        const ProcessLibraries found = Scan(c.maps);
        EXPECT_EQ(found.glfw, c.glfw) << c.what;
        EXPECT_EQ(found.lwjgl, c.lwjgl) << c.what;
    }
    // A path across the boundary of every chunk size the reader might use.
    for (int pad = 0; pad < 120; pad += 7) {
        const std::string maps = std::string(16384 - 40 + static_cast<size_t>(pad), 'x') + "\n" +
                                 MapLine("/usr/lib/x86_64-linux-gnu/libglfw.so.3");
        EXPECT_TRUE(Scan(maps).glfw) << "pad " << pad;
    }
}

TEST_F(Folder, AMapIsReadNoFurtherThanItsBound) {
    const std::string maps = JvmLines(20000) + MapLine("/tmp/n/libglfw.so");
    ASSERT_GT(maps.size(), 1000000u);
    EXPECT_TRUE(Scan(maps).glfw);
    EXPECT_FALSE(Scan(maps, 100000).glfw) << "read past the bound";

    // The bound cuts a line: what is left of its path is not a path. A folder named after GLFW,
    // cut just after that name, would read as GLFW's file; the line itself, read whole, is not.
    const std::string head = JvmLines(300);
    const std::string line = MapLine("/opt/libglfw.so.d/libopenal.so");
    const size_t cut = head.size() + line.find("libglfw.so") + std::strlen("libglfw.so");
    EXPECT_FALSE(Scan(head + line, cut).glfw) << "the cut line read as a whole one";
    EXPECT_FALSE(Scan(head + line).glfw);
    // A line that ends just inside the bound is read; the bound is in bytes, whatever the chunks.
    const std::string lwjgl = head + MapLine("/tmp/n/liblwjgl64.so");
    EXPECT_TRUE(Scan(lwjgl, lwjgl.size()).lwjgl) << "the last whole line inside the bound";
}

TEST_F(Folder, AProcessIsReadAsItIsNow) {
    // What a process has loaded changes: a game's launcher shows its window before the game loads
    // GLFW. Each look reads the map as it stands.
    const std::string before = JvmLines(100);
    const std::string after = before + MapLine("/tmp/n/libglfw.so");
    Process(4242, &before);
    EXPECT_FALSE(LibrariesOf(4242, root.c_str()).glfw);
    Process(4242, &after);
    EXPECT_TRUE(LibrariesOf(4242, root.c_str()).glfw) << "an earlier answer kept";

    // One whose map cannot be read (another user's, or hidden) has none; so have one that is gone,
    // and numbers that name none.
    Process(4343, nullptr);
    for (long pid : {4343L, 4444L, 0L, -1L}) {
        const ProcessLibraries found = LibrariesOf(pid, root.c_str());
        EXPECT_FALSE(found.glfw || found.lwjgl) << pid;
    }
}
