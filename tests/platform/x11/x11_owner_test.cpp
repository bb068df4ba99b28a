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

#include <cstdio>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_test_hooks.h"

extern char** environ;

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// A helper process (library_window), and the windows it made.
struct Helper {
    pid_t pid = 0;
    int input = -1, output = -1;  // its standard input and output: with the input closed, it ends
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

    // A helper process on the display named.
    Helper& Start(const std::string& displayName = local) {
        std::vector<std::string> env = {"DISPLAY=" + displayName};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        char* args[] = {const_cast<char*>(LIBRARY_WINDOW), nullptr};
        int in[2], out[2];
        Helper& h = helpers.emplace_back();
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return h;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const int spawned = posix_spawn(&h.pid, LIBRARY_WINDOW, &actions, nullptr, args, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        h.input = in[1];
        h.output = out[0];
        if (spawned != 0) h.pid = 0;
        return h;
    }

    // The helper's answer to one command: "window <id>", "ok" or "error".
    static std::string Do(Helper& h, const std::string& command) {
        const std::string line = command + "\n";
        if (write(h.input, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
        std::string answer;
        char c;
        while (read(h.output, &c, 1) == 1 && c != '\n') answer += c;
        return answer;
    }
    // The helper maps the files, as a game's process loads a library.
    void Load(Helper& h, const std::vector<std::string>& maps) {
        for (const std::string& m : maps) EXPECT_EQ(Do(h, "map " + folder + "/" + m), "ok") << m;
    }
    // A window on the helper's connection; 0 where it failed.
    static ::Window Window(Helper& h, const std::string& cls, const std::string& words = "") {
        const std::string answer = Do(h, "window " + cls + " " + cls + " " + words);
        return answer.rfind("window ", 0) == 0 ? std::strtoul(answer.c_str() + 7, nullptr, 10) : 0;
    }
    // A process that loaded the files, opened a connection, made GLFW's helper window on it where
    // told to, and a window.
    ::Window Game(const std::vector<std::string>& maps, bool glfwHelper, const std::string& cls,
                  const std::string& words = "", const std::string& displayName = local) {
        Helper& h = Start(displayName);
        Load(h, maps);
        EXPECT_EQ(Do(h, "connect"), "ok");
        if (glfwHelper) {
            EXPECT_EQ(Do(h, "helper"), "ok");
        }
        return Window(h, cls, words);
    }

    static void End(Helper& h) {
        if (h.input >= 0) close(h.input);
        if (h.output >= 0) close(h.output);
        h.input = h.output = -1;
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

    // The layer's lookups of both classes, followed; and fresh, which must agree unless told not to.
    struct Found {
        Platform::Window glfw, lwjgl;
    };
    static Found Lookups(const std::string& where, bool compareFresh = true) {
        const Found followed{Platform::FindTopLevelWindow("GLFW30"), Platform::FindTopLevelWindow("LWJGL")};
        if (compareFresh) {
            EXPECT_EQ(followed.glfw, X11Layer::QueriedTopLevelWindow("GLFW30")) << where << ": a fresh query";
            EXPECT_EQ(followed.lwjgl, X11Layer::QueriedTopLevelWindow("LWJGL")) << where << ": a fresh query";
        }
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


TEST_F(Owners, TheClientThatMadeAWindowGivesItsClass) {
    struct Case {
        const char* what;
        std::vector<std::string> maps;
        bool glfwHelper;    // GLFW's helper window made on the window's connection first
        const char* words;  // "leader": the window names a WM_CLIENT_LEADER, as toolkits' windows do
        const char* cls;
        bool glfw, lwjgl;
        bool helperElsewhere = false;  // the helper made on another connection of the process's
    };
    const Case cases[] = {
        {"GLFW copied to a game's own folder", {"natives/libglfw.so"}, true, "", "Blockgame-1.2", true, false},
        {"the system's GLFW", {"lib/libopenal.so.1", "lib/libglfw.so.3.3"}, true, "", "blockgame", true, false},
        {"a GLFW process's window on a connection without GLFW's helper", {"natives/libglfw.so"}, false, "",
         "Blockgame-1.2", false, false},
        {"a GLFW process's plain window, GLFW's helper on its other connection", {"natives/libglfw.so"}, false, "",
         "Blockgame-1.2", false, false, true},
        {"a toolkit's dialog on GLFW's connection", {"natives/libglfw.so"}, true, "leader", "Blockgame-1.2", false,
         false},
        {"LWJGL 2's natives", {"lwjgl2/liblwjgl64.so"}, false, "", "Blockgame-1.2", false, true},
        {"a toolkit's frame (Swing) of an LWJGL 2 process", {"lwjgl2/liblwjgl64.so"}, false, "leader",
         "Blockgame-1.2", false, false},
        {"LWJGL 3: its core, then GLFW", {"lwjgl3/liblwjgl.so", "natives/libglfw.so"}, true, "", "Blockgame-1.2", true,
         false},
        {"LWJGL 3: GLFW, then its core", {"natives/libglfw.so", "lwjgl3/liblwjgl.so"}, true, "", "Blockgame-1.2", true,
         false},
        {"LWJGL 3's process, a window on a connection without GLFW's helper",
         {"natives/libglfw.so", "lwjgl3/liblwjgl.so"}, false, "", "Blockgame-1.2", false, false},
        {"a folder named after GLFW", {"libglfw.so.d/libopenal.so"}, true, "", "Blockgame-1.2", false, false},
        {"no game library, GLFW's helper's shape", {}, true, "", "Blockgame-1.2", false, false},
        {"no game library, WM_CLASS says GLFW30", {}, false, "", "GLFW30", true, false},
        {"no game library, WM_CLASS says LWJGL", {"lib/libopenal.so.1"}, false, "", "LWJGL", false, true},
        {"WM_CLASS says GLFW30, and a leader named", {}, false, "leader", "GLFW30", true, false},
    };
    for (const Case& c : cases) {
        ::Window w = 0;
        if (c.helperElsewhere) {
            Helper& h = Start();
            Load(h, c.maps);
            ASSERT_EQ(Do(h, "connect"), "ok");
            ASSERT_EQ(Do(h, "helper"), "ok");
            ASSERT_EQ(Do(h, "connect"), "ok");
            w = Window(h, c.cls, c.words);
        } else {
            w = Game(c.maps, c.glfwHelper, c.cls, c.words);
        }
        ASSERT_NE(w, 0u) << c.what;
        // Under a window manager's list, and with none, where the tree is walked.
        List({w});
        Found found = Lookups(std::string(c.what) + ", listed");
        EXPECT_EQ(found.glfw, c.glfw ? w : 0) << c.what << ", listed: GLFW30";
        EXPECT_EQ(found.lwjgl, c.lwjgl ? w : 0) << c.what << ", listed: LWJGL";
        List({});
        found = Lookups(std::string(c.what) + ", no window manager");
        EXPECT_EQ(found.glfw, c.glfw ? w : 0) << c.what << ", no window manager: GLFW30";
        EXPECT_EQ(found.lwjgl, c.lwjgl ? w : 0) << c.what << ", no window manager: LWJGL";
        End(helpers.back());
    }
}

TEST_F(Owners, TheLibrarysOwnDecisionTable) {
    // What made a window, from what its client's process had loaded, whether the client made GLFW's
    // helper window, and whether the window names a leader.
    struct Case {
        bool glfw, lwjgl, helper, leader;
        X11Layer::Maker maker;
    };
    using X11Layer::Maker;
    const Case cases[] = {
        {true, false, true, false, Maker::Glfw},   {true, false, false, false, Maker::Other},
        {true, false, true, true, Maker::Other},   {false, true, false, false, Maker::Lwjgl2},
        {false, true, true, false, Maker::Lwjgl2}, {false, true, false, true, Maker::Other},
        {true, true, true, false, Maker::Glfw},    {true, true, false, false, Maker::Other},
        {true, true, false, true, Maker::Other},   {false, false, true, false, Maker::Other},
        {false, false, false, false, Maker::Other},
    };
    for (const Case& c : cases) {
        ProcessLibraries libraries;
        libraries.glfw = c.glfw;
        libraries.lwjgl = c.lwjgl;
        EXPECT_EQ(X11Layer::MakerFrom(libraries, c.helper, c.leader), c.maker)
            << "GLFW " << c.glfw << ", LWJGL " << c.lwjgl << ", helper " << c.helper << ", leader " << c.leader;
    }
}

TEST_F(Owners, AGlfwClientsHelperWindowIsNoneOfTheGames) {
    // glfwInit has made the helper window; the game's window is made, not yet mapped, then shown.
    Helper& h = Start();
    Load(h, {"natives/libglfw.so"});
    ASSERT_EQ(Do(h, "connect"), "ok");
    ASSERT_EQ(Do(h, "helper"), "ok");
    const ::Window w = Window(h, "Blockgame-1.2", "hidden");
    ASSERT_NE(w, 0u);
    List({});
    EXPECT_EQ(Lookups("the helper window alone, no window manager").glfw, 0u);
    ASSERT_EQ(Do(h, "show"), "ok");
    List({});
    EXPECT_EQ(Lookups("the game's window shown, no window manager").glfw, w);
    List({w});
    EXPECT_EQ(Lookups("the game's window listed").glfw, w);
}

TEST_F(Owners, WhereNoProcessIsKnownTheWindowsClassAloneDecides) {
    // Over TCP the server knows no process; the window's own _NET_WM_PID names the helper, a
    // process with GLFW loaded, and is not believed (from another machine it names another's).
    const ::Window remote = Game({"natives/libglfw.so"}, true, "blockgame", "net-wm-pid", overTcp);
    ASSERT_NE(remote, 0u) << "a client over TCP";
    List({remote});
    EXPECT_EQ(Lookups("over TCP").glfw, 0u) << "a client over TCP, its class another's";
    const ::Window named = Game({}, false, "GLFW30", "", overTcp);
    List({remote, named});
    EXPECT_EQ(Lookups("over TCP, of class GLFW30").glfw, named);
    for (Helper& h : helpers) End(h);

    // The client went away before its window was looked up (a window that outlives its client).
    for (const char* cls : {"blockgame", "GLFW30"}) {
        Helper& h = Start();
        Load(h, {"natives/libglfw.so"});
        ASSERT_EQ(Do(h, "connect"), "ok");
        ASSERT_EQ(Do(h, "helper"), "ok");
        const ::Window gone = Window(h, cls);
        ASSERT_NE(gone, 0u);
        ASSERT_EQ(Do(h, "retain"), "ok");
        End(h);
        retained.push_back(gone);
        List({gone});
        EXPECT_EQ(Lookups("its client went away").glfw, std::string(cls) == "GLFW30" ? gone : 0) << cls;
    }
}

TEST_F(Owners, EachNewClientOfAProcessIsReadAgain) {
    // A launcher's window first (plain Xlib, no game library loaded yet), then the process loads
    // GLFW, whose connection makes its helper and the game's window: the game is clicked, the
    // launcher never; with the launcher's window kept, and with its connection closed first, whose
    // number the server gives to GLFW's.
    for (bool launcherClosed : {false, true}) {
        const std::string what = launcherClosed ? "the launcher closed first" : "the launcher kept";
        Helper& h = Start();
        ASSERT_EQ(Do(h, "connect"), "ok");
        const ::Window launcher = Window(h, "Blockgame-Launcher");
        ASSERT_NE(launcher, 0u);
        List({launcher});
        EXPECT_EQ(Lookups(what + ": the launcher alone").glfw, 0u);
        if (launcherClosed) {
            ASSERT_EQ(Do(h, "close"), "ok");
            List({});
        }
        Load(h, {"natives/libglfw.so"});
        ASSERT_EQ(Do(h, "connect"), "ok");
        ASSERT_EQ(Do(h, "helper"), "ok");
        const ::Window game = Window(h, "Blockgame-1.2");
        ASSERT_NE(game, 0u);
        if (launcherClosed) {
            EXPECT_EQ(launcher >> 21, game >> 21) << "the server gave the launcher's client number to GLFW's";
            List({game});
        } else {
            List({game, launcher});  // the launcher on top
        }
        EXPECT_EQ(Lookups(what + ": the game's window").glfw, game) << what;
        End(h);
        List({});
    }

    // The same with LWJGL 2: a Swing window first, then the Display on a connection of its own. A
    // plain window of the process's, met before LWJGL was loaded, stays none of the game's, where a
    // fresh look, which cannot know when the library came, takes it for LWJGL's.
    Helper& java = Start();
    ASSERT_EQ(Do(java, "connect"), "ok");
    const ::Window swing = Window(java, "Launcher", "leader");
    const ::Window plain = Window(java, "Splash");
    List({plain, swing});
    EXPECT_EQ(Lookups("the launcher's windows").lwjgl, 0u);
    Load(java, {"lwjgl2/liblwjgl64.so"});
    ASSERT_EQ(Do(java, "connect"), "ok");
    const ::Window game = Window(java, "Blockgame-Classic");
    ASSERT_NE(game, 0u);
    List({plain, swing, game});
    EXPECT_EQ(Lookups("LWJGL 2's Display").lwjgl, game);
    List({game, swing, plain});
    EXPECT_EQ(Lookups("LWJGL 2's Display under the launcher's windows", false).lwjgl, game);
    List({swing, plain});
    EXPECT_EQ(Lookups("the launcher's windows alone", false).lwjgl, 0u);
    EXPECT_EQ(X11Layer::QueriedTopLevelWindow("LWJGL"), plain) << "a fresh look, which knows no history";
    End(java);

    // A process with GLFW loaded exec()s a program without it: the program's window is not the game.
    Helper& h = Start();
    Load(h, {"natives/libglfw.so"});
    ASSERT_EQ(Do(h, "connect"), "ok");
    ASSERT_EQ(Do(h, "helper"), "ok");
    const ::Window before = Window(h, "Blockgame-1.2");
    List({before});
    ASSERT_EQ(Lookups("before exec()").glfw, before);
    ASSERT_EQ(Do(h, "exec " LIBRARY_WINDOW), "ok");
    ASSERT_EQ(Do(h, "connect"), "ok");
    ASSERT_EQ(Do(h, "helper"), "ok");
    const ::Window after = Window(h, "Blockgame-1.2");
    ASSERT_NE(after, 0u);
    // exec() closed the connection made before it (Xlib's is close-on-exec), and the server gave its
    // number to the new program's: the same numbers name the new program's windows.
    List({after});
    EXPECT_EQ(Lookups("after exec()").glfw, 0u) << "an answer of before exec() kept";
}

TEST_F(Owners, AProcessIsReadOncePerNewClientAndTheRecordsGoWithTheirWindows) {
    // A burst of new clients: one process's connections, each with windows listed at once. The
    // process's map is read once for each client, not for each window; no call waits for more
    // than a few replies; and a client's record goes once its windows are gone.
    Helper& h = Start();
    Load(h, {"natives/libglfw.so"});
    std::vector<::Window> listed;
    constexpr int kClients = 12, kWindowsEach = 3;
    for (int i = 0; i < kClients; ++i) {
        ASSERT_EQ(Do(h, "connect"), "ok");
        for (int j = 0; j < kWindowsEach; ++j) listed.push_back(Window(h, "Other"));
    }
    const X11Layer::OwnerCounts before = X11Layer::CountedOwners();
    List(listed);
    const X11Layer::OwnerCounts after = X11Layer::CountedOwners();
    EXPECT_EQ(after.mapsRead - before.mapsRead, static_cast<unsigned long>(kClients)) << "maps read";
    EXPECT_EQ(after.records, before.records + kClients);
    End(h);
    XSync(display, False);
    X11Layer::Sync();
    EXPECT_EQ(X11Layer::CountedOwners().records, before.records) << "records kept for clients gone";
}

TEST_F(Owners, AClientMetByTheTreeWalkIsForgottenWithIt) {
    // No window manager's list: a game's window, put in a frame before the layer starts, is found by
    // a walk of the tree, where the layer follows neither it nor its frame. The game ends, and a
    // program without its library gets its client's number and makes a window (with GLFW's helper
    // window's shape first, for GLFW): that window is not the game. A GLFW game's own helper window
    // stands at the root, where its end is seen; an LWJGL 2 game has no window there.
    struct Case {
        const char* what;
        std::vector<std::string> maps;
        bool helper;
    };
    const Case cases[] = {{"GLFW", {"natives/libglfw.so"}, true}, {"LWJGL 2", {"lwjgl2/liblwjgl64.so"}, false}};
    for (const Case& c : cases) {
        Helper& game = Start();
        Load(game, c.maps);
        ASSERT_EQ(Do(game, "connect"), "ok");
        if (c.helper) {
            ASSERT_EQ(Do(game, "helper"), "ok");
        }
        const ::Window w = Window(game, "Blockgame-1.2");
        ASSERT_NE(w, 0u) << c.what;
        const ::Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), 50, 50, 240, 200, 0, 0, 0);
        XReparentWindow(display, w, frame, 5, 25);
        XMapWindow(display, frame);
        XSync(display, False);
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
        List({});
        const Found found = Lookups(std::string(c.what) + ": the framed game, no window manager");
        ASSERT_EQ(c.helper ? found.glfw : found.lwjgl, w) << c.what;
        End(game);
        XSync(display, False);

        Helper& next = Start();
        Load(next, {"lib/libopenal.so.1"});
        ASSERT_EQ(Do(next, "connect"), "ok");
        if (c.helper) {
            ASSERT_EQ(Do(next, "helper"), "ok");
        }
        const ::Window plain = Window(next, "Blockgame-1.2");
        ASSERT_NE(plain, 0u);
        ASSERT_EQ(w >> 21, plain >> 21) << c.what << ": the server gave the game's client number to the next program's";
        List({});
        const Found after = Lookups(std::string(c.what) + ": the next program's window");
        EXPECT_EQ(after.glfw, 0u) << c.what << ": the game's client record kept for the next client";
        EXPECT_EQ(after.lwjgl, 0u) << c.what << ": the game's client record kept for the next client";
        End(next);
        XDestroyWindow(display, frame);
        XSync(display, False);
    }
}

TEST_F(Owners, AProcessWhoseMapCannotBeReadHasNoLibraries) {
    // Another user's process: its map is not the program's to read, though its number is known.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to look as another user at a process of root's";
    const ::Window other = Game({"natives/libglfw.so"}, true, "blockgame");
    ASSERT_NE(other, 0u);
    ASSERT_EQ(seteuid(65534), 0) << "nobody";
    List({other});
    const Found found = Lookups("another user's process");
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_EQ(found.glfw, 0u) << "the map of another user's process was read";
}

TEST_F(Owners, ANumberThatANewProcessReusesIsReadAgain) {
    // The game ends and another program gets its process number: the old answer does not stay.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a number out again (ns_last_pid)";
    const ::Window game = Game({"natives/libglfw.so"}, true, "Other");
    ASSERT_NE(game, 0u);
    List({game});
    ASSERT_EQ(Lookups("the game").glfw, game);
    const pid_t number = helpers.back().pid;
    End(helpers.back());
    List({});
    ::Window next = 0;
    for (int attempt = 0; attempt < 20 && helpers.back().pid != number; ++attempt) {
        End(helpers.back());
        std::ofstream("/proc/sys/kernel/ns_last_pid") << number - 1;
        next = Game({"lib/libopenal.so.1"}, true, "Other");
    }
    if (helpers.back().pid != number) GTEST_SKIP() << "the number was not given out again";
    List({next});
    EXPECT_EQ(Lookups("a new process with the game's number").glfw, 0u) << "the game's answer kept for a new process";
}
