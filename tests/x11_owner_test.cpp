// What made a window, as the X11 layer finds it: the game library loaded by the process that the
// X server knows the window's connection from. On an X server of the test's own that also listens
// on TCP, with windows made by helper processes (library_window) that have files of a game
// library's names mapped, as a game's process has its library loaded.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/x11_layer.h"

extern char** environ;

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A helper process and its window.
struct Helper {
    pid_t pid = 0;
    ::Window window = 0;
    int input = -1;  // its standard input: closed, it ends
};

class Owners : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // An X server that listens on TCP too, as one that remote clients reach (ssh -X, a
        // thin client): the server knows no process of a client that came over TCP.
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const std::string fd = std::to_string(pipeFds[1]);
        const char* args[] = {"Xvfb", "-displayfd", fd.c_str(), "-listen", "tcp", "-screen", "0", "800x600x24", nullptr};
        ASSERT_EQ(posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char**>(args), environ), 0);
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        close(pipeFds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        local = ":" + number;
        overTcp = "localhost:" + number;
        setenv("DISPLAY", local.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): the test's one thread
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(IgnoreErrors);

        // Files named as the game libraries are, in folders as games keep them.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/clicker-owners-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        for (const char* sub : {"natives", "lib", "libglfw.so.d", "lwjgl2", "lwjgl3"})
            mkdir((folder + "/" + sub).c_str(), 0755);
        for (const char* file : {"natives/libglfw.so", "lib/libglfw.so.3.3", "libglfw.so.d/libopenal.so",
                                 "lwjgl2/liblwjgl64.so", "lwjgl3/liblwjgl.so", "lib/libopenal.so.1"})
            std::ofstream(folder + "/" + file) << std::string(4096, 'x');
    }
    static void TearDownTestSuite() {
        if (display) XCloseDisplay(display);
        display = nullptr;
        if (server) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        const int status = std::system(("rm -rf '" + folder + "'").c_str());  // NOLINT(concurrency-mt-unsafe)
        EXPECT_EQ(status, 0);
    }

    void SetUp() override { X11Layer::Reopen(X11Layer::Mode::FollowEvents); }
    void TearDown() override {
        for (Helper& h : helpers) End(h);
        helpers.clear();
        for (::Window w : retained) XKillClient(display, w);
        retained.clear();
        List({});
    }

    // A window of a helper process with the files mapped, on the display named.
    Helper& Start(const char* cls, const char* instance, const std::vector<std::string>& maps,
                 const std::string& displayName = local, std::vector<std::string> more = {}) {
        std::vector<std::string> words = {LIBRARY_WINDOW, cls, instance};
        for (const std::string& m : maps) {
            words.push_back("--map");
            words.push_back(folder + "/" + m);
        }
        words.insert(words.end(), more.begin(), more.end());
        std::vector<char*> args;
        for (std::string& w : words) args.push_back(w.data());
        args.push_back(nullptr);
        std::vector<std::string> env = {"DISPLAY=" + displayName};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int in[2], out[2];
        Helper& h = helpers.emplace_back();
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return h;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = posix_spawn(&h.pid, LIBRARY_WINDOW, &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        h.input = in[1];
        if (spawned != 0) {
            h.pid = 0;
            close(out[0]);
            return h;
        }
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        if (line.rfind("ready ", 0) == 0) h.window = std::strtoul(line.c_str() + 6, nullptr, 10);
        return h;
    }

    static void End(Helper& h) {
        if (h.input >= 0) close(h.input);
        h.input = -1;
        if (h.pid > 0) waitpid(h.pid, nullptr, 0);
        h.pid = 0;
    }

    // What a window manager announces: the clients in stacking order, the last one active.
    static void List(const std::vector<::Window>& windows) {
        const Atom stacking = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        if (windows.empty()) {
            XDeleteProperty(display, DefaultRootWindow(display), stacking);
            XDeleteProperty(display, DefaultRootWindow(display), active);
        } else {
            std::vector<unsigned long> items(windows.begin(), windows.end());
            XChangeProperty(display, DefaultRootWindow(display), stacking, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
            XChangeProperty(display, DefaultRootWindow(display), active, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&items.back()), 1);
        }
        XSync(display, False);
        X11Layer::Sync();
    }

    // The layer's lookups of both classes, followed and fresh, which must agree.
    struct Found {
        Platform::Window glfw, lwjgl;
    };
    static Found Lookups(const std::string& where) {
        const Found followed{Platform::FindTopLevelWindow("GLFW30"), Platform::FindTopLevelWindow("LWJGL")};
        EXPECT_EQ(followed.glfw, X11Layer::QueriedTopLevelWindow("GLFW30")) << where << ": a fresh query";
        EXPECT_EQ(followed.lwjgl, X11Layer::QueriedTopLevelWindow("LWJGL")) << where << ": a fresh query";
        return followed;
    }

    static pid_t server;
    static std::string local, overTcp, folder;
    static Display* display;
    std::deque<Helper> helpers;  // each ended by the test or at its end
    std::vector<::Window> retained;
};

pid_t Owners::server = 0;
std::string Owners::local, Owners::overTcp, Owners::folder;
Display* Owners::display = nullptr;

}  // namespace

TEST_F(Owners, TheLibraryThatMadeAWindowGivesItsClass) {
    struct Case {
        const char* what;
        std::vector<std::string> maps;
        const char* cls;
        bool glfw, lwjgl;
    };
    const Case cases[] = {
        {"GLFW copied to a game's own folder", {"natives/libglfw.so"}, "Blockgame 1.2", true, false},
        {"the system's GLFW", {"lib/libopenal.so.1", "lib/libglfw.so.3.3"}, "blockgame", true, false},
        {"LWJGL 2's natives", {"lwjgl2/liblwjgl64.so"}, "Blockgame 1.2", false, true},
        {"LWJGL 3: its core and GLFW", {"lwjgl3/liblwjgl.so", "natives/libglfw.so"}, "Blockgame 1.2", true, false},
        {"a folder named after GLFW", {"libglfw.so.d/libopenal.so"}, "Blockgame 1.2", false, false},
        {"no game library, the game's title", {}, "Blockgame 1.2", false, false},
        {"no game library, WM_CLASS says GLFW30", {}, "GLFW30", true, false},
        {"no game library, WM_CLASS says LWJGL", {"lib/libopenal.so.1"}, "LWJGL", false, true},
    };
    for (const Case& c : cases) {
        Helper& h = Start(c.cls, c.cls, c.maps);
        ASSERT_NE(h.window, 0u) << c.what;
        // Under a window manager's list, and with none, where the tree is walked.
        List({h.window});
        Found found = Lookups(std::string(c.what) + ", listed");
        EXPECT_EQ(found.glfw, c.glfw ? h.window : 0) << c.what << ", listed: GLFW30";
        EXPECT_EQ(found.lwjgl, c.lwjgl ? h.window : 0) << c.what << ", listed: LWJGL";
        List({});
        found = Lookups(std::string(c.what) + ", no window manager");
        EXPECT_EQ(found.glfw, c.glfw ? h.window : 0) << c.what << ", no window manager: GLFW30";
        EXPECT_EQ(found.lwjgl, c.lwjgl ? h.window : 0) << c.what << ", no window manager: LWJGL";
        End(h);
    }
}

TEST_F(Owners, WhereNoProcessIsKnownTheWindowsClassAloneDecides) {
    // Over TCP the server knows no process; the window's own _NET_WM_PID names the helper, a
    // process with GLFW loaded, and is not believed (from another machine it names another's).
    Helper& remote = Start("Blockgame 1.2", "blockgame", {"natives/libglfw.so"}, overTcp, {"--net-wm-pid"});
    ASSERT_NE(remote.window, 0u) << "a client over TCP";
    List({remote.window});
    EXPECT_EQ(Lookups("over TCP").glfw, 0u) << "a client over TCP, its class another's";
    Helper& named = Start("GLFW30", "blockgame", {}, overTcp);
    List({remote.window, named.window});
    EXPECT_EQ(Lookups("over TCP, of class GLFW30").glfw, named.window);
    End(remote);
    End(named);

    // The process ended before its window was looked up (a window that outlives its client).
    for (const char* cls : {"Blockgame 1.2", "GLFW30"}) {
        Helper& gone = Start(cls, "blockgame", {"natives/libglfw.so"}, local, {"--retain"});
        ASSERT_NE(gone.window, 0u);
        End(gone);
        retained.push_back(gone.window);
        List({gone.window});
        EXPECT_EQ(Lookups("its process ended").glfw, std::string(cls) == "GLFW30" ? gone.window : 0) << cls;
    }
}

TEST_F(Owners, AProcessWhoseMapCannotBeReadHasNoLibraries) {
    // Another user's process: its map is not the program's to read, though its number is known.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to look as another user at a process of root's";
    Helper& other = Start("Blockgame 1.2", "blockgame", {"natives/libglfw.so"});
    ASSERT_NE(other.window, 0u);
    ASSERT_EQ(seteuid(65534), 0) << "nobody";
    List({other.window});
    const Found found = Lookups("another user's process");
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(found.glfw, 0u) << "the map of another user's process was read";
}

TEST_F(Owners, ANumberThatANewProcessReusesIsReadAgain) {
    // The game ends and another program gets its process number: the old answer does not stay.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a number out again (ns_last_pid)";
    Helper& game = Start("Other", "other", {"natives/libglfw.so"});
    ASSERT_NE(game.window, 0u);
    List({game.window});
    ASSERT_EQ(Lookups("the game").glfw, game.window);
    const pid_t number = game.pid;
    End(game);
    List({});
    // A process's start time counts in clock ticks (100 a second): the new one starts a few later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Helper* next = nullptr;
    for (int attempt = 0; attempt < 20 && (!next || next->pid != number); ++attempt) {
        if (next) End(*next);
        std::ofstream("/proc/sys/kernel/ns_last_pid") << number - 1;
        next = &Start("Other", "other", {"lib/libopenal.so.1"});
    }
    if (next->pid != number) GTEST_SKIP() << "the number was not given out again";
    List({next->window});
    EXPECT_EQ(Lookups("a new process with the game's number").glfw, 0u) << "the game's answer kept for a new process";
}
