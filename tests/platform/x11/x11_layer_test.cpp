// The X11 layer's followed state against fresh queries of the server, under Xvfb: input made with
// XTest, windows and the window manager's root properties made by the test on its own connection.
// GoogleTest first: Xlib defines None as a macro.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "platform/x11/x11_test_hooks.h"
#include "support/fresh_settings.h"
#include "support/pass_now.h"
#include "support/test_desktop.h"
#include "support/x11_reply_counter.h"

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Every code whose state the input tests compare, generic modifiers included.
const int kObserved[] = {1, 2, 4, 5, 6, 0x10, 0x11, 0x12, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 'K', 'Z', 0x70, 0x1B};

class X11LayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no display";
        ASSERT_TRUE(TestDesktop::Open());
        XSetErrorHandler(IgnoreErrors);
        root = DefaultRootWindow(display);
    }
    static void TearDownTestSuite() {
        TestDesktop::Close();
        if (display) XCloseDisplay(display);
        display = nullptr;
    }

    void SetUp() override {
        ResetSettings();
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
        ASSERT_TRUE(X11Layer::TracksInput()) << "XInput 2.1 raw events";
        ASSERT_TRUE(X11Layer::TracksWindows());
    }

    void TearDown() override {
        for (int vk : pressed) Set(vk, false);
        pressed.clear();
        SetRootList("_NET_CLIENT_LIST_STACKING", {});
        SetRootList("_NET_CLIENT_LIST", {});
        SetRootList("_NET_ACTIVE_WINDOW", {});
        for (::Window w : windows) XDestroyWindow(display, w);
        windows.clear();
        XSync(display, False);
    }

    // The test's requests are done, and the layer has taken in every event they caused.
    static void Settle() {
        XSync(display, False);
        X11Layer::Sync();
    }

    // The user's key or button, through the test desktop's own connection.
    void Set(int vk, bool down) {
        if (vk <= 6) TestDesktop::SetButton(vk, down);
        else TestDesktop::SetKey(vk, down);
        if (down) pressed.push_back(vk);
    }

    ::Window Create(const char* cls, const char* instance, int x = 10, int y = 10) {
        const ::Window w = XCreateSimpleWindow(display, root, x, y, 100, 80, 0, 0, 0);
        XSelectInput(display, w, ButtonPressMask | ButtonReleaseMask);
        if (cls) SetClass(w, cls, instance);
        windows.push_back(w);
        return w;
    }

    static void SetClass(::Window w, const char* cls, const char* instance) {
        XClassHint hint;
        hint.res_name = const_cast<char*>(instance);
        hint.res_class = const_cast<char*>(cls);
        XSetClassHint(display, w, &hint);
    }

    // What a window manager announces on the root (an empty list removes the property).
    static void SetRootList(const char* property, const std::vector<::Window>& list) {
        TestDesktop::SetRootWindowList(property, std::vector<Platform::Window>(list.begin(), list.end()));
    }

    static void ExpectSameAsFreshQueries(const std::string& where) {
        for (int vk : kObserved)
            EXPECT_EQ(Platform::IsKeyDown(vk), X11Layer::QueriedKeyDown(vk)) << where << ", code " << vk;
    }

    static Display* display;
    static ::Window root;
    std::vector<int> pressed;
    std::vector<::Window> windows;
};

Display* X11LayerTest::display = nullptr;
::Window X11LayerTest::root = 0;

}  // namespace

TEST_F(X11LayerTest, KeyAndButtonStateFollowsTheServer) {
    struct Step {
        int vk;
        bool down;
        bool check = true;  // false: the next step follows before the layer looks
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    const Sequence sequences[] = {
        {"shift by either hand", {{0xA0, true}, {0xA1, true}, {0xA0, false}, {0xA1, false}}},
        {"control and alt", {{0xA2, true}, {0xA4, true}, {0xA2, false}, {0xA3, true}, {0xA4, false}, {0xA3, false}}},
        {"keys overlapping", {{'K', true}, {0x70, true}, {'K', false}, {'Z', true}, {0x70, false}, {'Z', false}}},
        {"mouse buttons", {{1, true}, {2, true}, {4, true}, {1, false}, {5, true}, {6, true}, {2, false},
                           {4, false}, {5, false}, {6, false}}},
        {"buttons and keys together", {{1, true}, {'K', true}, {1, false}, {6, true}, {'K', false}, {6, false}}},
        // Not latched: a press that begins and ends between two looks is not seen.
        {"press and release unseen", {{'K', true, false}, {'K', false}, {5, true, false}, {5, false}}},
    };
    const int generic[][3] = {{0x10, 0xA0, 0xA1}, {0x11, 0xA2, 0xA3}, {0x12, 0xA4, 0xA5}};
    struct Layer {
        const char* name;
        X11Layer::Mode mode;
        bool sideButtons;  // the core protocol knows buttons 1 to 5 only
    };
    for (const Layer& layer : {Layer{"followed from raw events", X11Layer::Mode::FollowEvents, true},
                               Layer{"queried through XInput 2", X11Layer::Mode::QueryEveryCall, true},
                               Layer{"queried through the core protocol", X11Layer::Mode::QueryCoreOnly, false}}) {
        X11Layer::Reopen(layer.mode);
        for (const Sequence& s : sequences) {
            std::map<int, bool> model;
            for (size_t i = 0; i < s.steps.size(); ++i) {
                const Step& step = s.steps[i];
                Set(step.vk, step.down);
                model[step.vk] = step.down;
                if (!step.check) continue;
                Settle();
                const std::string where = std::string(layer.name) + ", " + s.name + ", step " + std::to_string(i);
                const bool side = step.vk == 5 || step.vk == 6;
                EXPECT_EQ(Platform::IsKeyDown(step.vk), step.down && (layer.sideButtons || !side)) << where;
                for (const auto& g : generic)
                    EXPECT_EQ(Platform::IsKeyDown(g[0]), model[g[1]] || model[g[2]]) << where << ", generic " << g[0];
                ExpectSameAsFreshQueries(where);
            }
        }
    }
    pressed.clear();
}

TEST_F(X11LayerTest, EveryQueryTakesInWhatHasArrived) {
    // No Sync here: only the queries themselves can take the events in.
    auto seen = [](int vk, bool down) {
        for (int i = 0; i < 1000 && Platform::IsKeyDown(vk) != down; ++i) Platform::SleepMs(1);
        return Platform::IsKeyDown(vk) == down;
    };
    for (int vk : {int{'K'}, 1}) {
        Set(vk, true);
        EXPECT_TRUE(seen(vk, true)) << vk;
        Set(vk, false);
        EXPECT_TRUE(seen(vk, false)) << vk;
    }
    // An event that comes in while the layer waits for a reply, with nothing behind it on the
    // connection: the next query still takes it in. The key goes down while the layer's query is
    // on its way, so that the server sends the event before the reply, as the query's answer shows.
    const KeyCode k = XKeysymToKeycode(display, XK_k);
    int raced = 0;
    for (int i = 0; i < 200 && raced < 20; ++i) {
        XTestFakeKeyEvent(display, k, True, CurrentTime);
        XFlush(display);
        const bool queried = X11Layer::QueriedKeyDown('K');
        XSync(display, False);
        if (queried) {
            ++raced;
            EXPECT_TRUE(Platform::IsKeyDown('K')) << "pass " << i;
        }
        XTestFakeKeyEvent(display, k, False, CurrentTime);
        Settle();
    }
    pressed.clear();
}

TEST_F(X11LayerTest, ButtonsFollowThePointerMapping) {
    // A left-handed mapping: the first physical button is button 3 to the server.
    unsigned char map[256];
    const int n = XGetPointerMapping(display, map, 256);
    ASSERT_GE(n, 3);
    std::vector<unsigned char> swapped(map, map + n);
    std::swap(swapped[0], swapped[2]);
    ASSERT_EQ(XSetPointerMapping(display, swapped.data(), n), MappingSuccess);
    Settle();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Settle();
    ExpectSameAsFreshQueries("first button held under the swapped mapping");
    EXPECT_NE(Platform::IsKeyDown(1), Platform::IsKeyDown(2));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle();
    ExpectSameAsFreshQueries("released");
    ASSERT_EQ(XSetPointerMapping(display, map, n), MappingSuccess);
    Settle();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Settle();
    EXPECT_TRUE(Platform::IsKeyDown(1)) << "the mapping restored";
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle();
    EXPECT_FALSE(Platform::IsKeyDown(1));
}

TEST_F(X11LayerTest, KeysFollowAChangeOfTheKeyboardMapping) {
    // Two keys swap their symbols, as a change of layout does (setxkbmap): a code follows its
    // symbol to the other key.
    const KeyCode k = XKeysymToKeycode(display, XK_k);
    const KeyCode z = XKeysymToKeycode(display, XK_z);
    ASSERT_NE(k, 0);
    ASSERT_NE(z, 0);
    auto symbolsOf = [](KeyCode code) {
        int perCode = 0;
        KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
        std::vector<KeySym> out(syms, syms + perCode);
        XFree(syms);
        return out;
    };
    const std::vector<KeySym> kSyms = symbolsOf(k), zSyms = symbolsOf(z);
    auto map = [](KeyCode code, std::vector<KeySym> syms) {
        XChangeKeyboardMapping(display, code, static_cast<int>(syms.size()), syms.data(), 1);
    };
    auto press = [](KeyCode code, bool down) {
        XTestFakeKeyEvent(display, code, down, CurrentTime);
        Settle();
    };
    ASSERT_EQ(Platform::IsKeyDown('K'), false);
    map(k, zSyms);
    map(z, kSyms);
    Settle();
    press(z, true);  // the key that now carries k
    EXPECT_TRUE(Platform::IsKeyDown('K'));
    EXPECT_FALSE(Platform::IsKeyDown('Z'));
    press(z, false);
    press(k, true);  // and the one that now carries z
    EXPECT_TRUE(Platform::IsKeyDown('Z'));
    EXPECT_FALSE(Platform::IsKeyDown('K'));
    press(k, false);

    map(k, kSyms);
    map(z, zSyms);
    Settle();
    press(k, true);
    EXPECT_TRUE(Platform::IsKeyDown('K')) << "the mapping restored";
    EXPECT_FALSE(Platform::IsKeyDown('Z'));
    press(k, false);
}

TEST_F(X11LayerTest, StartsFromTheKeysAlreadyHeld) {
    Set('K', true);
    Set(1, true);
    Set(0xA1, true);
    X11Layer::Reopen(X11Layer::Mode::FollowEvents);
    ASSERT_TRUE(X11Layer::TracksInput());
    EXPECT_TRUE(Platform::IsKeyDown('K'));
    EXPECT_TRUE(Platform::IsKeyDown(1));
    EXPECT_TRUE(Platform::IsKeyDown(0x10));
    ExpectSameAsFreshQueries("held before the layer started");
    // The state converges on the next event.
    Set('K', false);
    Set(1, false);
    Set(0xA1, false);
    pressed.clear();
    Settle();
    EXPECT_FALSE(Platform::IsKeyDown('K'));
    EXPECT_FALSE(Platform::IsKeyDown(1));
    EXPECT_FALSE(Platform::IsKeyDown(0x10));
    ExpectSameAsFreshQueries("released");
}

TEST_F(X11LayerTest, WindowsFoundExactlyAsAFreshQueryFindsThem) {
    const ::Window d = Create("LWJGL", "late");  // listed later; lowest of the root's children
    const ::Window a = Create("LWJGL", "game");
    const ::Window b = Create("GLFW30", "other-game");
    const ::Window c = Create("Other", "other");
    struct Step {
        const char* what;
        std::function<void()> apply;
        ::Window lwjgl, glfw, other, foreground;  // what both must give
    };
    const std::vector<Step> steps = {
        {"no window manager: the tree, top first", [] {}, a, b, c, 0},
        {"listed: c below a; a active",
         [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {c, a}); SetRootList("_NET_ACTIVE_WINDOW", {a}); },
         a, 0, c, a},
        {"b listed on top and activated",
         [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {c, a, b}); SetRootList("_NET_ACTIVE_WINDOW", {b}); },
         a, b, c, b},
        {"b renamed to LWJGL: above a", [&] { SetClass(b, "LWJGL", "renamed"); }, b, 0, c, b},
        {"another LWJGL window listed on top", [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {c, a, b, d}); },
         d, 0, c, b},
        {"that window destroyed, still listed", [&] { XDestroyWindow(display, d); }, b, 0, c, b},
        {"the list without it; c active",
         [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {c, a, b}); SetRootList("_NET_ACTIVE_WINDOW", {c}); },
         b, 0, c, c},
        {"c's instance renamed GLFW30", [&] { SetClass(c, "Other", "GLFW30"); }, b, c, c, c},
        {"a raised to the top", [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {c, b, a}); }, a, c, c, c},
        {"no active window property: the input focus",
         [&] {
             SetRootList("_NET_ACTIVE_WINDOW", {});
             XMapWindow(display, c);
             XSync(display, False);
             XSetInputFocus(display, c, RevertToPointerRoot, CurrentTime);
         },
         a, c, c, c},
        {"the list gone: the tree again", [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {}); }, b, c, c, c},
        {"the list back", [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {b, a}); }, a, 0, 0, c},
    };
    for (const Step& s : steps) {
        s.apply();
        Settle();
        struct Query {
            const char* cls;
            ::Window want;
        };
        for (const Query& q : {Query{"LWJGL", s.lwjgl}, Query{"GLFW30", s.glfw}, Query{"Other", s.other}}) {
            EXPECT_EQ(X11Layer::QueriedTopLevelWindow(q.cls), q.want) << s.what << ": fresh query, " << q.cls;
            EXPECT_EQ(Platform::FindTopLevelWindow(q.cls), q.want) << s.what << ": " << q.cls;
        }
        EXPECT_EQ(X11Layer::QueriedForegroundWindow(), s.foreground) << s.what << ": fresh query";
        EXPECT_EQ(Platform::ForegroundWindow(), s.foreground) << s.what;
    }
}

TEST_F(X11LayerTest, AManagedClientsClassIsReadAgainOnlyOnceItWasWithdrawn) {
    // A client may change its WM_CLASS only while withdrawn (ICCCM 4.1.2.5). A window the window
    // manager manages (its WM_STATE normal) sends the layer none of its properties' notices, a
    // title's dozens a second among them; unmapped, its class is followed again, and read again as
    // it is mapped, also where it changed before the layer had taken the unmap in.
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    auto manage = [&](::Window w, long state) {
        const long data[2] = {state, 0};
        XChangeProperty(display, w, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data),
                        2);
    };
    const ::Window w = Create("Other", "other");
    manage(w, NormalState);
    XMapWindow(display, w);
    SetRootList("_NET_CLIENT_LIST_STACKING", {w});
    Settle();
    ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), 0u);
    for (int i = 0; i < 20; ++i) XStoreName(display, w, ("Game - " + std::to_string(40 + i) + " FPS").c_str());
    XSync(display, False);
    EXPECT_FALSE(X11Layer::EventsArrive(300)) << "a managed window's title sends the layer nothing";

    struct Step {
        const char* what;
        std::function<void()> apply;
        const char* cls;  // what both must find it as
    };
    const std::vector<Step> steps = {
        {"renamed between its unmap and the layer's next look, then mapped",
         [&] {
             XUnmapWindow(display, w);
             SetClass(w, "GLFW30", "renamed");
             XMapWindow(display, w);
         },
         "GLFW30"},
        {"withdrawn, then renamed",
         [&] {
             XUnmapWindow(display, w);
             XDeleteProperty(display, w, wmState);
             Settle();
             SetClass(w, "LWJGL", "renamed-again");
         },
         "LWJGL"},
        {"managed again, mapped", [&] { manage(w, NormalState); XMapWindow(display, w); }, "LWJGL"},
    };
    for (const Step& step : steps) {
        step.apply();
        Settle();
        for (const char* cls : {"LWJGL", "GLFW30"}) {
            const ::Window want = std::string(cls) == step.cls ? w : 0;
            EXPECT_EQ(X11Layer::QueriedTopLevelWindow(cls), want) << step.what << ": fresh query, " << cls;
            EXPECT_EQ(Platform::FindTopLevelWindow(cls), want) << step.what << ": " << cls;
        }
    }
}

TEST_F(X11LayerTest, MissingMalformedAndHugeClassesAreNotMatches) {
    const ::Window game = Create("LWJGL", "game");
    const ::Window none = Create(nullptr, nullptr);
    const ::Window integer = Create(nullptr, nullptr);
    const long numbers[] = {1, 2, 3};
    XChangeProperty(display, integer, XA_WM_CLASS, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(numbers), 3);
    const ::Window unterminated = Create(nullptr, nullptr);
    XChangeProperty(display, unterminated, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("GLFW3"), 5);
    const ::Window huge = Create(nullptr, nullptr);
    std::string big(1 << 20, 'x');
    big += '\0';
    big += "LWJGL";
    XChangeProperty(display, huge, XA_WM_CLASS, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(big.data()), static_cast<int>(big.size()));
    SetRootList("_NET_CLIENT_LIST_STACKING", {game, integer, unterminated, huge, none});
    Settle();
    for (const char* cls : {"LWJGL", "GLFW30", "GLFW3", "x", ""})
        EXPECT_EQ(Platform::FindTopLevelWindow(cls), X11Layer::QueriedTopLevelWindow(cls)) << cls;
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), game) << "below every odd window";
    EXPECT_EQ(Platform::FindTopLevelWindow("GLFW30"), 0u);

    // Made odd after they were read: the change is followed.
    XChangeProperty(display, game, XA_WM_CLASS, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(numbers), 3);
    Settle();
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), 0u);
    EXPECT_EQ(X11Layer::QueriedTopLevelWindow("LWJGL"), 0u);
}

namespace {

// The button events that the layer sent to the test's windows since the last call: the layer's
// requests are done first, and the user's own (real) events and anything older are left out.
std::vector<XButtonEvent> PostedSinceLastLook(Display* display) {
    X11Layer::Sync();
    XSync(display, False);
    std::vector<XButtonEvent> got;
    XEvent ev;
    while (XPending(display)) {
        XNextEvent(display, &ev);
        if ((ev.type == ButtonPress || ev.type == ButtonRelease) && ev.xbutton.send_event) got.push_back(ev.xbutton);
    }
    return got;
}

void PostPress(::Window w) { Platform::PostMouseMessage(w, Platform::kButtonDownMessage, Platform::kLeftButtonFlag, 0); }

}  // namespace

TEST_F(X11LayerTest, PostsCarryTheWindowsRootPosition) {
    // Open and mapped before the layer starts, as a game that runs before the program does: the
    // layer has seen no configure event of it.
    const ::Window game = Create("LWJGL", "game", 30, 40);
    XMapWindow(display, game);
    SetRootList("_NET_CLIENT_LIST_STACKING", {game});
    XSync(display, False);
    X11Layer::Reopen(X11Layer::Mode::FollowEvents);
    Platform::IsKeyDown(Vk::LButton);  // as a pass does before its lookup: the class is read
    ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), game);
    PostedSinceLastLook(display);

    ::Window frame = 0;
    auto frameAndMove = [&] {
        // Put in a frame that then moves, as a window manager does: the window does not move in
        // its parent, and the window manager says where it is now with a synthetic configure event.
        frame = XCreateSimpleWindow(display, root, 300, 300, 140, 120, 0, 0, 0);
        windows.push_back(frame);
        XReparentWindow(display, game, frame, 5, 20);
        XMoveWindow(display, frame, 400, 320);
        XSync(display, False);
        XEvent notice{};
        notice.xconfigure.type = ConfigureNotify;
        notice.xconfigure.event = game;
        notice.xconfigure.window = game;
        notice.xconfigure.x = 405;
        notice.xconfigure.y = 340;
        notice.xconfigure.width = 100;
        notice.xconfigure.height = 80;
        XSendEvent(display, game, False, StructureNotifyMask, &notice);
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
        int x, y;          // the window's (0, 0) on the root, as the server says too
        bool fromMemory;   // the post waits for no reply
    };
    const std::vector<Step> steps = {
        {"the first post", [] {}, 30, 40, false},
        {"a second post, nothing moved", [] {}, 30, 40, true},
        {"a third post", [] {}, 30, 40, true},
        {"moved by its owner", [&] { XMoveWindow(display, game, 200, 150); }, 200, 150, false},
        {"after that move", [] {}, 200, 150, true},
        {"framed, the frame moved, the window manager's notice", frameAndMove, 405, 340, true},
        // A real configure event is relative to the frame: (5, 20) is not a root position.
        {"resized inside its frame", [&] { XResizeWindow(display, game, 120, 90); }, 405, 340, false},
        {"after the resize", [] {}, 405, 340, true},
        {"the frame moved with no notice, then the window resized",
         [&] {
             XMoveWindow(display, frame, 500, 330);
             XResizeWindow(display, game, 100, 80);
         },
         505, 350, false},
    };
    for (const Step& s : steps) {
        s.apply();
        Settle();
        const int before = RepliesOnThisThread();
        PostPress(game);
        if (s.fromMemory) {
            EXPECT_EQ(RepliesOnThisThread() - before, 0) << s.what << ": no reply waited for";
        }
        const std::vector<XButtonEvent> got = PostedSinceLastLook(display);
        ASSERT_EQ(got.size(), 1u) << s.what;
        EXPECT_EQ(got[0].window, game) << s.what;
        EXPECT_EQ(got[0].x_root, s.x) << s.what;
        EXPECT_EQ(got[0].y_root, s.y) << s.what;
        int x, y;
        ::Window child;
        XTranslateCoordinates(display, game, root, 0, 0, &x, &y, &child);
        EXPECT_EQ(x, s.x) << s.what << ": the server's answer";
        EXPECT_EQ(y, s.y) << s.what << ": the server's answer";
    }
}

TEST_F(X11LayerTest, WhetherThePointerIsOverTheGameIsTheServersAnswer) {
    // The game at the root, then framed as a window manager frames it (a title strip above it);
    // another window over part of it; the pointer put at each place, the answer against where it
    // is. Listed by the window manager, the game's frame is asked for once and kept, until the game
    // is put in another frame; under a window manager that lists nothing (twm), the walk up to its
    // frame is made at each question.
    struct Column {
        const char* how;
        bool listed;
    };
    for (const Column column : {Column{"listed", true}, Column{"no client list", false}}) {
        const ::Window game = Create("LWJGL", "game", 30, 40);
        XMapWindow(display, game);
        SetRootList("_NET_CLIENT_LIST_STACKING", column.listed ? std::vector<::Window>{game} : std::vector<::Window>{});
        Settle();
        ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), game) << column.how;
        ::Window frame = 0;
        auto frameAt = [&](int x, int y) {
            frame = XCreateSimpleWindow(display, root, x, y, 110, 110, 0, 0, 0);
            windows.push_back(frame);
            XReparentWindow(display, game, frame, 5, 25);
            XMapWindow(display, frame);
        };
        ::Window over = 0;
        struct Step {
            const char* what;
            std::function<void()> apply;
            int x, y;  // the pointer on the root
            bool onGame;
        };
        const std::vector<Step> steps = {
            {"on the game, at the root", [] {}, 60, 70, true},
            {"beside it", [] {}, 200, 70, false},
            {"on the game in its frame", [&] { frameAt(300, 300); }, 330, 350, true},
            {"on the frame's title strip", [] {}, 330, 310, true},
            {"again on the game", [] {}, 340, 360, true},
            {"on a window over the game", [&] {
                 over = Create("Other", "other", 320, 340);
                 XMapRaised(display, over);
             }, 330, 350, false},
            {"on the game beside that window", [] {}, 310, 380, true},
            {"the game put in another frame", [&] {
                 XDestroyWindow(display, over);
                 frameAt(600, 100);
             }, 630, 150, true},
            {"its old frame", [] {}, 330, 310, false},
            {"on no window at all", [] {}, 1200, 1000, false},
        };
        int mostReplies = 0;
        for (const Step& s : steps) {
            const std::string what = std::string(column.how) + ", " + s.what;
            s.apply();
            TestDesktop::MovePointer(s.x, s.y);
            Settle();
            const int before = RepliesOnThisThread();
            EXPECT_EQ(Platform::PointerIsOver(game), s.onGame) << what;
            const int replies = RepliesOnThisThread() - before;
            if (column.listed && std::string(s.what) == "again on the game") {
                EXPECT_EQ(replies, 1) << "one question, the frame kept";
            }
            mostReplies = std::max(mostReplies, replies);
        }
        // The game's place, once: its parent, whether that is a virtual root, and the frame's parent.
        EXPECT_LE(mostReplies, 4) << column.how << ": the pointer's question, and the game's place in the tree";
        TearDown();
    }
    EXPECT_FALSE(Platform::PointerIsOver(0));
}

TEST_F(X11LayerTest, UnderAVirtualRootThePointerIsAskedBelowIt) {
    // A desktop that keeps its windows' frames in a full-screen window of its own (swm, tvtwm,
    // amiwm, Enlightenment), named a virtual root by itself or by the root: the root's child under
    // the pointer is that window wherever the pointer is, and only the window below it tells.
    const Atom swm = XInternAtom(display, "__SWM_VROOT", False);
    struct Column {
        const char* how;
        bool namedByTheRoot;
    };
    for (const Column column : {Column{"__SWM_VROOT", false}, Column{"_NET_VIRTUAL_ROOTS", true}}) {
        const ::Window vroot = XCreateSimpleWindow(display, root, 0, 0, 1280, 1024, 0, 0, 0);
        windows.push_back(vroot);
        if (column.namedByTheRoot) {
            SetRootList("_NET_VIRTUAL_ROOTS", {vroot});
        } else {
            const long self = static_cast<long>(vroot);
            XChangeProperty(display, vroot, swm, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&self), 1);
        }
        XMapWindow(display, vroot);
        const ::Window game = Create("LWJGL", "game", 0, 0);
        const ::Window gameFrame = XCreateSimpleWindow(display, vroot, 100, 100, 110, 110, 0, 0, 0);
        windows.push_back(gameFrame);
        XReparentWindow(display, game, gameFrame, 5, 25);
        const ::Window other = Create("Other", "other", 0, 0);
        XReparentWindow(display, other, vroot, 500, 100);
        XMapWindow(display, game);
        XMapWindow(display, gameFrame);
        XMapWindow(display, other);
        Settle();
        struct Step {
            const char* what;
            int x, y;
            bool onGame;
        };
        const Step steps[] = {
            {"on the game", 150, 150, true},
            {"on the game's title strip", 150, 110, true},
            {"on the other window", 540, 140, false},
            {"on the desktop, no window", 900, 700, false},
        };
        for (const Step& s : steps) {
            TestDesktop::MovePointer(s.x, s.y);
            Settle();
            EXPECT_EQ(Platform::PointerIsOver(game), s.onGame) << column.how << ", " << s.what;
        }
        SetRootList("_NET_VIRTUAL_ROOTS", {});
        TearDown();
    }
}

TEST_F(X11LayerTest, AWindowGoneBeforeThePostGetsNothingAndNobodyElseDoes) {
    const ::Window game = Create("LWJGL", "game", 30, 40);
    const ::Window bystander = Create("LWJGL", "second", 300, 40);
    XMapWindow(display, game);
    XMapWindow(display, bystander);
    SetRootList("_NET_CLIENT_LIST_STACKING", {bystander, game});
    Settle();
    ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), game);
    PostPress(game);  // its position is now known
    ASSERT_EQ(PostedSinceLastLook(display).size(), 1u);

    // Gone between the lookup and the post, with no event taken in yet.
    XDestroyWindow(display, game);
    XSync(display, False);
    Platform::PostMouseMessage(game, Platform::kButtonDownMessage, Platform::kLeftButtonFlag, 0);
    Platform::PostMouseMessage(game, Platform::kButtonUpMessage, 0, 0);
    for (const XButtonEvent& e : PostedSinceLastLook(display)) ADD_FAILURE() << "a message reached window " << e.window;
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), bystander);
}

TEST_F(X11LayerTest, AnotherClientsKeyboardGrabTakesTheGameOutOfFront) {
    // The game has the focus and the user holds a key and the left button; then something takes
    // the keyboard, as a screen locker, a menu or the window manager does, or the game grabs for
    // itself. The grabs come from the test's connection: another client to the layer.
    const ::Window game = Create("LWJGL", "game", 30, 40);
    const ::Window inner = XCreateSimpleWindow(display, game, 10, 10, 20, 20, 0, 0, 0);
    XMapWindow(display, inner);
    XMapWindow(display, game);
    SetRootList("_NET_CLIENT_LIST_STACKING", {game});
    SetRootList("_NET_ACTIVE_WINDOW", {game});
    Settle();
    XSetInputFocus(display, game, RevertToPointerRoot, CurrentTime);
    TestDesktop::MovePointer(1200, 1000);  // pressed over no window: no client holds the pointer
    Set('K', true);
    Set(Vk::LButton, true);
    Settle();
    ASSERT_EQ(Platform::ForegroundWindow(), game);
    ASSERT_TRUE(Platform::IsKeyDown('K'));

    auto overlay = [&](int x, int y, unsigned w, unsigned h) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        const ::Window o = XCreateWindow(display, root, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                         CWOverrideRedirect, &attrs);
        XMapRaised(display, o);
        windows.push_back(o);
        return o;
    };
    auto grabKeyboard = [](::Window w) {
        ASSERT_EQ(XGrabKeyboard(display, w, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    };
    auto grabPointer = [](::Window w, ::Window confineTo) {
        ASSERT_EQ(XGrabPointer(display, w, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, confineTo, None,
                               CurrentTime),
                  GrabSuccess);
    };
    auto ungrab = [] {
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
    };
    ::Window taker = 0;
    // A window over (x, y, w, h) that holds the keyboard and the pointer, and its end.
    auto holdBoth = [&](int x, int y, unsigned w, unsigned h) {
        return [=, &taker] {
            taker = overlay(x, y, w, h);
            grabKeyboard(taker);
            grabPointer(taker, None);
        };
    };
    auto letGo = [&] {
        ungrab();
        XDestroyWindow(display, taker);
    };
    struct Case {
        const char* what;
        std::function<void()> take, giveBack;
        bool away;  // the game is out of front and the keys read as up
    };
    const std::vector<Case> cases = {
        {"a screen locker holding the keyboard and the pointer", holdBoth(0, 0, 1280, 1024), letGo, true},
        {"a menu holding the keyboard and the pointer", holdBoth(60, 60, 120, 90), letGo, true},
        {"the window manager cycling windows: the keyboard on the root", [&] { grabKeyboard(root); }, ungrab, true},
        {"a locker up, and the game focused behind it (by the window manager, or by itself)",
         [&] {
             XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
             holdBoth(0, 0, 1280, 1024)();
             XSetInputFocus(display, game, RevertToPointerRoot, CurrentTime);
         },
         letGo,  // the focus is the game's when the grab ends
         true},
        {"a locker that takes the focus to its window and is gone with it",
         [&] {
             taker = overlay(0, 0, 1280, 1024);
             grabKeyboard(taker);
             XSetInputFocus(display, taker, RevertToPointerRoot, CurrentTime);
         },
         letGo,  // the focus goes back to the pointer's root with the window
         true},
        {"the game confines the pointer to its window", [&] { grabPointer(game, game); }, ungrab, false},
        {"the game grabs the keyboard", [&] { grabKeyboard(game); }, ungrab, false},
        {"the game grabs the keyboard on a window inside it", [&] { grabKeyboard(inner); }, ungrab, false},
    };
    for (const Case& c : cases) {
        c.take();
        Settle();
        const int before = RepliesOnThisThread();
        const Platform::Window foreground = Platform::ForegroundWindow();
        const bool key = Platform::IsKeyDown('K'), button = Platform::IsKeyDown(Vk::LButton);
        EXPECT_EQ(RepliesOnThisThread() - before, 0) << c.what << ": no reply waited for";
        EXPECT_EQ(foreground, c.away ? 0u : game) << c.what;
        EXPECT_EQ(key, !c.away) << c.what << ": the key";
        EXPECT_EQ(button, !c.away) << c.what << ": the left button";
        c.giveBack();
        Settle();
        EXPECT_EQ(Platform::ForegroundWindow(), game) << c.what << ", given back";
        EXPECT_TRUE(Platform::IsKeyDown('K')) << c.what << ", given back";
        EXPECT_TRUE(Platform::IsKeyDown(Vk::LButton)) << c.what << ", given back";
        XSetInputFocus(display, game, RevertToPointerRoot, CurrentTime);  // as the window manager would
        Settle();
    }
}

TEST_F(X11LayerTest, KeyboardGrabsFollowedInEveryOrderOfEvents) {
    // Desktops' stories in which the events that tell of a grab come in an awkward order, or not
    // at all: each phase's steps happen between two calls of the layer, as they do between two
    // passes of the click thread, unless a step lets the layer take in what came (seen(): a pass
    // between two steps). The game and the window manager play on the test's connection, lockers
    // and menus on a connection of their own. After the phase, after 30 more passes, and for the
    // stories that say so after 150 ms of passes 2 ms apart, the layer answers as a fresh look at
    // the server does: the window in front, and whether the keys read as they are (nothing is in
    // front and they read as up while another client holds the keyboard; a listed client's own
    // grab changes neither). Where no event can show whose a grab is (the game grabs before the
    // layer has seen its window, or the focus), the layer takes the safe side, nothing in front,
    // until the grab ends: those stories are named so.
    Display* lockers = XOpenDisplay(nullptr);
    ASSERT_NE(lockers, nullptr);
    ::Window game = 0, other = 0, late = 0, locker = 0, frame = 0, stray = 0;
    auto listed = [&](std::vector<::Window> list) { SetRootList("_NET_CLIENT_LIST_STACKING", list); };
    // Each step is done at the server before the next, whichever connection makes it.
    auto activate = [&](::Window w, bool focus = true) {
        SetRootList("_NET_ACTIVE_WINDOW", {w});
        if (focus) XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    };
    auto focusOn = [&](::Window w) {
        XSetInputFocus(display, w, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    };
    auto mapped = [&](::Window w) {
        XMapWindow(display, w);
        XSync(display, False);
    };
    // A locker's (or a menu's) window, and its grab: a locker may show its window a while before
    // it takes the keyboard.
    auto showLocker = [&](unsigned width, unsigned height) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        locker = XCreateWindow(lockers, DefaultRootWindow(lockers), 0, 0, width, height, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
        XMapRaised(lockers, locker);
        XSync(lockers, False);
    };
    auto grabLocker = [&] {
        ASSERT_EQ(XGrabKeyboard(lockers, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        XSync(lockers, False);
    };
    auto lock = [&](unsigned width, unsigned height) {
        showLocker(width, height);
        grabLocker();
    };
    // A locker that grabs the keyboard on the root, with no window of its own.
    auto lockRoot = [&] {
        ASSERT_EQ(XGrabKeyboard(lockers, DefaultRootWindow(lockers), False, GrabModeAsync, GrabModeAsync, CurrentTime),
                  GrabSuccess);
        XSync(lockers, False);
    };
    auto unlock = [&] {
        XUngrabKeyboard(lockers, CurrentTime);
        if (locker) XDestroyWindow(lockers, locker);
        locker = 0;
        XSync(lockers, False);
    };
    auto gameGrabs = [&](::Window w) {
        ASSERT_EQ(XGrabKeyboard(display, w, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
        XSync(display, False);
    };
    auto gameLetsGo = [&] {
        XUngrabKeyboard(display, CurrentTime);
        XSync(display, False);
    };
    // A pass of the click thread between two steps: the layer takes in what came.
    auto seen = [&] {
        XSync(display, False);
        XSync(lockers, False);
        Platform::IsKeyDown(Vk::LButton);
    };
    // Another window alone, listed and in front: where a game comes.
    auto otherAlone = [&] {
        other = Create("Other", "other", 300, 40);
        mapped(other);
        listed({other});
        activate(other);
    };
    // The game comes (listed with the other window, or not yet) and grabs the keyboard as soon as
    // it is mapped; the layer has seen its window come, or not.
    auto gameComesGrabbing = [&](bool listedToo, bool seenFirst) {
        game = Create("LWJGL", "game", 30, 40);
        if (listedToo) listed({other, game});
        mapped(game);
        if (seenFirst) seen();
        gameGrabs(game);
    };
    // The desktop of every story: the game and another window, listed and mapped.
    auto desktop = [&] {
        game = Create("LWJGL", "game", 30, 40);
        other = Create("Other", "other", 300, 40);
        mapped(game);
        mapped(other);
        listed({other, game});
    };
    struct Phase {
        std::function<void()> steps;
        bool gameInFront;    // else the window in front is named by front
        ::Window* front;     // with gameInFront false: the window in front, or null for none
        bool keys;           // the held key and button read as down
    };
    struct Story {
        const char* what;
        std::function<void()> before;  // settled before the phases
        std::vector<Phase> phases;
        bool waits = false;  // checked after 150 ms of passes 2 ms apart too
    };
    ::Window* none = nullptr;
    const std::vector<Story> stories = {
        // The game's own grabs, where the layer sees them: it has followed the game's window, and
        // the focus on it, before the grab.
        {"the game's own grab, then the window manager brings another window in front",
         [&] {
             desktop();
             seen();
             activate(game);
             seen();
             gameGrabs(game);  // on the window that has the focus: no event at all
         },
         {{[&] { activate(other); }, false, &other, true},
          {[&] { activate(game); }, true, nullptr, true}}},
        {"the game's own grab, on a window inside it, and another window brought in front",
         [&] {
             desktop();
             const ::Window inner = XCreateSimpleWindow(display, game, 5, 5, 20, 20, 0, 0, 0);
             mapped(inner);
             seen();
             activate(game);
             seen();
             gameGrabs(inner);
         },
         {{[&] { activate(other); }, false, &other, true}}},
        {"a game that grabs the keyboard as soon as it is mapped", otherAlone,
         {{[&] { gameComesGrabbing(true, true); }, false, &other, true},  // the game holds it, the other is in front
          {[&] { activate(game); }, true, nullptr, true}}},
        {"a game that grabs the keyboard as soon as it is mapped, and is brought in front at once", otherAlone,
         {{[&] {
               gameComesGrabbing(true, true);
               activate(game);
           },
           true, nullptr, true}}},
        {"a game that grabs before the window manager lists it", otherAlone,
         {{[&] { gameComesGrabbing(false, true); },
           false, none, false},  // an unlisted window holds the keyboard: a locker's as well
          {[&] {
               listed({other, game});
               activate(game);
           },
           true, nullptr, true}}},
        // The same grabs before the layer's next call, where no event shows whose they are: the
        // safe side, until the game lets go.
        {"the safe side: the game comes, is focused and grabs before the layer sees its window",
         [&] {
             desktop();
             activate(game);
             gameGrabs(game);
         },
         {{[&] { activate(other); }, false, none, false},
          {[&] { activate(game); }, false, none, false},
          {[&] { gameLetsGo(); }, true, nullptr, true}}},
        {"the safe side: a game that grabs as soon as it is mapped, before the layer sees its window", otherAlone,
         {{[&] { gameComesGrabbing(true, false); }, false, none, false},
          {[&] { activate(game); }, false, none, false},
          {[&] { gameLetsGo(); }, true, nullptr, true}}},
        {"the safe side: a game that grabs before it is listed, before the layer sees its window", otherAlone,
         {{[&] { gameComesGrabbing(false, false); }, false, none, false},
          {[&] {
               listed({other, game});
               activate(game);
           },
           false, none, false},
          {[&] { gameLetsGo(); }, true, nullptr, true}}},
        // Another client grabs on the root while the focus is None (no event at all); a game then
        // comes, is listed, made active and focused, in one drain or over two: the grab is never
        // taken for the game's.
        {"a grab on the root while the focus is None, and a game listed, activated and focused in the same drain",
         [&] {
             otherAlone();
             focusOn(None);
         },
         {{[&] {
               lockRoot();
               game = Create("LWJGL", "game", 30, 40);
               mapped(game);
               listed({other, game});
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}},
         true},
        {"a grab on the root while the focus is None, and a game mapped, then listed, activated and focused",
         [&] {
             otherAlone();
             focusOn(None);
         },
         {{[&] {
               lockRoot();
               game = Create("LWJGL", "game", 30, 40);
               mapped(game);
           },
           false, none, false},
          {[&] {
               listed({other, game});
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}},
         true},
        // A locker takes the keyboard while the focus is None, no look in between, and the focus then
        // moves to the pointer's root while it holds; the window list and the active window name the
        // game: still the locker's, for good.
        {"a locker's grab unseen while the focus is None, then the focus to the pointer's root and the game named",
         [&] {
             desktop();
             activate(other);
             showLocker(1280, 1024);
             focusOn(None);
         },
         {{[&] {
               grabLocker();
               focusOn(PointerRoot);
               listed({other, game});
               activate(game, false);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}},
         true},
        {"a locker's release missed: a new window focused meanwhile",
         [&] {
             desktop();
             activate(other);
         },
         {{[&] { lock(1280, 1024); }, false, none, false},
          {[&] {
               late = Create("Other", "late", 500, 40);
               mapped(late);
               listed({other, game, late});
               activate(late);
               unlock();
           },
           false, &late, true}}},
        {"a locker that takes the keyboard while the focus is None",
         [&] {
             desktop();
             focusOn(None);
         },
         {{[&] {
               lock(1280, 1024);
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}}},
        {"a locker, its window up already, that takes the keyboard while the focus is None",
         [&] {
             desktop();
             showLocker(1280, 1024);
             focusOn(None);
         },
         {{[&] {
               grabLocker();
               activate(game);
           },
           false, none, false}}},
        {"a locker that takes the keyboard while the focus is None, and the game named active only",
         [&] {
             desktop();
             showLocker(1280, 1024);
             focusOn(None);
         },
         {{[&] {
               grabLocker();
               activate(game, false);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}}},
        {"a locker while the focus is on a window that no window manager lists",
         [&] {
             desktop();
             showLocker(1280, 1024);
             stray = Create(nullptr, nullptr, 600, 40);
             mapped(stray);
             focusOn(stray);
         },
         {{[&] {
               grabLocker();
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}}},
        {"a locker while the focus is on the game's frame",
         [&] {
             desktop();
             showLocker(1280, 1024);
             frame = XCreateSimpleWindow(display, root, 20, 20, 340, 340, 0, 0, 0);
             windows.push_back(frame);
             XReparentWindow(display, game, frame, 5, 20);
             mapped(frame);
             focusOn(frame);
         },
         {{[&] {
               grabLocker();
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}}},
        {"a locker's release missed: the window manager focused a frame meanwhile",
         [&] {
             desktop();
             activate(other);
             frame = XCreateSimpleWindow(display, root, 20, 20, 340, 340, 0, 0, 0);
             windows.push_back(frame);
             XReparentWindow(display, game, frame, 5, 20);
             mapped(frame);
         },
         {{[&] { lock(1280, 1024); }, false, none, false},
          {[&] {
               focusOn(frame);
               SetRootList("_NET_ACTIVE_WINDOW", {game});
               unlock();
           },
           true, nullptr, true}}},
        // A grab known to hold before a window existed is not that window's, until its end is seen.
        {"a locker's grab on the root, found as the layer starts, and a game mapped, listed and focused behind it",
         [&] {
             otherAlone();
             lockRoot();
             X11Layer::Reopen(X11Layer::Mode::FollowEvents);
         },
         {{[&] {
               game = Create("LWJGL", "game", 30, 40);
               mapped(game);
               listed({other, game});
               activate(game);
           },
           false, none, false},
          {[&] { unlock(); }, true, nullptr, true}}},
        {"a grab met while the focus is None, and a client listed and focused behind it",
         [&] {
             desktop();
             activate(game);
             focusOn(None);
         },
         {{[&] {
               lockRoot();
               SetRootList("_NET_ACTIVE_WINDOW", {game});  // named again: something happened
           },
           false, none, false},
          {[&] {
               late = Create("Other", "late", 500, 40);
               mapped(late);
               listed({other, game, late});
               activate(late);
           },
           false, none, false},
          {[&] { unlock(); }, false, &late, true}}},
    };
    for (const Story& story : stories) {
        story.before();
        Set('K', true);
        Set(Vk::LButton, true);
        Settle();
        for (size_t i = 0; i < story.phases.size(); ++i) {
            const Phase& phase = story.phases[i];
            phase.steps();
            XSync(display, False);
            XSync(lockers, False);
            const std::string what = std::string(story.what) + ", phase " + std::to_string(i + 1);
            const Platform::Window front = phase.gameInFront ? game : phase.front ? *phase.front : 0;
            for (int round = 0; round < (story.waits ? 3 : 2); ++round) {
                // None, 30 passes at once, then 75 passes 2 ms apart (past the 100 ms look).
                const int passes = round == 0 ? 0 : round == 1 ? 30 : 75;
                for (int n = 0; n < passes; ++n) {
                    Platform::IsKeyDown(Vk::LButton);
                    Platform::FindTopLevelWindow("LWJGL");
                    Platform::ForegroundWindow();
                    if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                const std::string after = what + ", after " + std::to_string(passes) + (round == 2 ? " passes 2 ms apart" : " passes");
                // In a pass's order: the button, which reads the classes due, then the lookup.
                EXPECT_EQ(Platform::IsKeyDown(Vk::LButton), phase.keys) << after;
                EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), X11Layer::QueriedTopLevelWindow("LWJGL")) << after;
                EXPECT_EQ(Platform::ForegroundWindow(), front) << after;
                EXPECT_EQ(Platform::IsKeyDown('K'), phase.keys) << after;
            }
        }
        unlock();
        XUngrabKeyboard(display, CurrentTime);
        for (int vk : pressed) Set(vk, false);
        pressed.clear();
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        SetRootList("_NET_CLIENT_LIST_STACKING", {});
        SetRootList("_NET_ACTIVE_WINDOW", {});
        for (::Window w : windows) XDestroyWindow(display, w);
        windows.clear();
        Settle();
    }

    // Started while another client holds the keyboard: a locker, or a menu, already up.
    for (unsigned width : {1280u, 160u}) {
        const std::string what = width > 1000 ? "started behind a locker" : "started while a menu is open";
        desktop();
        activate(game);
        Set('K', true);
        Settle();
        lock(width, width > 1000 ? 1024 : 120);
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
        for (int pass = 0; pass < 30; ++pass) Platform::ForegroundWindow();
        EXPECT_EQ(Platform::ForegroundWindow(), 0u) << what;
        EXPECT_FALSE(Platform::IsKeyDown('K')) << what;
        unlock();
        Settle();
        EXPECT_EQ(Platform::ForegroundWindow(), game) << what << ", and let go";
        EXPECT_TRUE(Platform::IsKeyDown('K')) << what << ", and let go";
        for (int vk : pressed) Set(vk, false);
        pressed.clear();
        SetRootList("_NET_CLIENT_LIST_STACKING", {});
        SetRootList("_NET_ACTIVE_WINDOW", {});
        for (::Window w : windows) XDestroyWindow(display, w);
        windows.clear();
        Settle();
    }
    XCloseDisplay(lockers);
}

TEST_F(X11LayerTest, WhileTheFocusIsNoneAGrabThatSendsNothingIsFoundBeforeAClick) {
    // The game listed and named active, a locker's window already up, and the focus None: the
    // locker's grab sends no event. Nothing happens meanwhile, and the layer asks the server
    // nothing; once the window in front is asked for (the button held over the game), it asks, at
    // most every 100 ms, and no click goes behind the locker.
    Display* lockers = XOpenDisplay(nullptr);
    ASSERT_NE(lockers, nullptr);
    const ::Window game = Create("LWJGL", "game", 30, 40);
    XMapWindow(display, game);
    SetRootList("_NET_CLIENT_LIST_STACKING", {game});
    SetRootList("_NET_ACTIVE_WINDOW", {game});
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    const ::Window locker = XCreateWindow(lockers, DefaultRootWindow(lockers), 0, 0, 1280, 1024, 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWOverrideRedirect, &attrs);
    XMapRaised(lockers, locker);
    XSync(lockers, False);
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    Settle();
    ASSERT_EQ(Platform::ForegroundWindow(), game);

    State::enabled = true;
    ClickTimer timer(7);
    bool hotkeyWasDown = false;
    RunStart runStart = RunStart::NotYet;
    ASSERT_EQ(XGrabKeyboard(lockers, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(lockers, False);
    const int idle = RepliesOnThisThread();
    for (int i = 0; i < 200; ++i) PassNow(timer, hotkeyWasDown, runStart);  // the button up
    EXPECT_EQ(RepliesOnThisThread() - idle, 0) << "asked while nothing happened and nothing was to be clicked";

    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    Set(Vk::LButton, true);
    Settle();
    PostedSinceLastLook(display);
    const int clicking = RepliesOnThisThread();
    for (int i = 0; i < 3; ++i) PassNow(timer, hotkeyWasDown, runStart);
    // Beside the look for the grab, the run's one question where the press was (the game's place in
    // the tree, new, and the pointer), asked as the pass finds the game, in front or not.
    EXPECT_LE(RepliesOnThisThread() - clicking, 1 + 2) << "asked at most once in 100 ms";
    EXPECT_TRUE(PostedSinceLastLook(display).empty()) << "a click behind the locker";
    EXPECT_EQ(Platform::ForegroundWindow(), 0u);
    EXPECT_FALSE(Platform::IsKeyDown(Vk::LButton)) << "the keys read as up behind the locker";

    XUngrabKeyboard(lockers, CurrentTime);
    XDestroyWindow(lockers, locker);
    XSync(lockers, False);
    XCloseDisplay(lockers);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    Settle();
}

TEST_F(X11LayerTest, TheServersAnswerCountsAfterTheEventsItSentBeforeIt) {
    // The game has the focus, and a window has just come at the root: the layer's next call asks the
    // server whether a grab holds. After the question has gone out, and before the server answers
    // it (held meanwhile by another client, which grabs the server), that client moves the focus to
    // None and takes the keyboard: no event tells of a grab taken while the focus is None, and the
    // events of the focus's move come before the answer. Right after, the game is not in front.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    const ::Window locker = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(other, locker);
    XSync(other, False);
    const ::Window game = Create("LWJGL", "game", 30, 40);
    XMapWindow(display, game);
    SetRootList("_NET_CLIENT_LIST_STACKING", {game});
    SetRootList("_NET_ACTIVE_WINDOW", {game});
    Settle();
    XSetInputFocus(display, game, RevertToNone, CurrentTime);
    Settle();
    ASSERT_EQ(Platform::ForegroundWindow(), game);

    Set(Vk::LButton, true);  // the user holds the button over the game
    Create(nullptr, nullptr, 500, 500);  // comes at the root: whether a grab holds is asked next
    XSync(display, False);
    XGrabServer(other);
    XSync(other, False);
    std::atomic<bool> answered{false};
    std::thread call([&] {
        Platform::IsKeyDown(Vk::LButton);  // the keys' call: its drain asks, and nothing more
        answered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool waited = !answered;
    XSetInputFocus(other, None, RevertToNone, CurrentTime);
    const int grabbed = XGrabKeyboard(other, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabServer(other);
    XSync(other, False);
    call.join();
    ASSERT_TRUE(waited) << "the layer's call asked the server nothing";
    ASSERT_EQ(grabbed, GrabSuccess);
    // The keys first: they ask the server nothing more, where the window in front would look again
    // once 100 ms have passed since the question.
    EXPECT_FALSE(Platform::IsKeyDown(Vk::LButton)) << "the button reads as down while another client holds the keyboard";
    EXPECT_EQ(Platform::ForegroundWindow(), 0u) << "in front while another client holds the keyboard";

    XUngrabKeyboard(other, CurrentTime);
    XDestroyWindow(other, locker);
    XSync(other, False);
    XCloseDisplay(other);
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    Settle();
}

TEST_F(X11LayerTest, EventsThatAnotherClientSendsAreNotBelieved) {
    // Any client can send any window any event (XSendEvent). The game and another window are
    // listed, the other one active and focused; each forged event is sent to the window whose
    // events the layer follows, and the layer still answers as the server does.
    const ::Window game = Create("LWJGL", "game", 30, 40);
    const ::Window other = Create("Other", "other", 300, 40);
    XMapWindow(display, game);
    XMapWindow(display, other);
    SetRootList("_NET_CLIENT_LIST", {game, other});
    SetRootList("_NET_ACTIVE_WINDOW", {other});
    XSync(display, False);
    XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
    Set('K', true);
    Settle();
    ASSERT_EQ(Platform::ForegroundWindow(), other);
    ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), game);

    auto forge = [&](int type, ::Window w, long mask, int mode = NotifyNormal) {
        XEvent ev{};
        ev.type = type;
        ev.xany.window = w;
        switch (type) {
            case FocusIn:
            case FocusOut:
                ev.xfocus.mode = mode;
                ev.xfocus.detail = NotifyNonlinear;
                break;
            case DestroyNotify:
                ev.xdestroywindow.event = w;
                ev.xdestroywindow.window = w;
                break;
            case UnmapNotify:
                ev.xunmap.event = w;
                ev.xunmap.window = w;
                break;
            case MapNotify:
                ev.xmap.event = w;
                ev.xmap.window = w;
                break;
        }
        XSendEvent(display, w, False, mask, &ev);
    };
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const std::vector<Case> cases = {
        {"a grab's focus sent to the game", [&] { forge(FocusIn, game, FocusChangeMask, NotifyGrab); }},
        {"a grab's focus taken from the window in front", [&] { forge(FocusOut, other, FocusChangeMask, NotifyGrab); }},
        {"a focus change during a grab, to the game",
         [&] { forge(FocusIn, game, FocusChangeMask, NotifyWhileGrabbed); }},
        {"the game destroyed", [&] { forge(DestroyNotify, game, StructureNotifyMask); }},
        {"the game unmapped, then left out of the list",
         [&] {
             forge(UnmapNotify, game, StructureNotifyMask);
             XSync(display, False);
             Platform::ForegroundWindow();  // taken in before the list changes
             SetRootList("_NET_CLIENT_LIST", {other});
             SetRootList("_NET_CLIENT_LIST", {game, other});
         }},
        {"the other window mapped again, so that it seems the newest", [&] { forge(MapNotify, other, StructureNotifyMask); }},
    };
    for (const Case& c : cases) {
        c.send();
        Settle();
        // Still as the server says: the other window in front, the game found, the key down.
        EXPECT_EQ(Platform::ForegroundWindow(), other) << c.what;
        EXPECT_EQ(Platform::ForegroundWindow(), X11Layer::QueriedForegroundWindow()) << c.what;
        EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), game) << c.what;
        EXPECT_EQ(Platform::FindTopLevelWindow("Other"), other) << c.what;
        EXPECT_TRUE(Platform::IsKeyDown('K')) << c.what;
    }
    // The layer still believes the server: the game brought in front.
    SetRootList("_NET_ACTIVE_WINDOW", {game});
    XSetInputFocus(display, game, RevertToPointerRoot, CurrentTime);
    Settle();
    EXPECT_EQ(Platform::ForegroundWindow(), game);
    SetRootList("_NET_CLIENT_LIST", {});
}

TEST_F(X11LayerTest, APlainClientListIsFollowedLikeTheStackingOne) {
    // A window manager that keeps only _NET_CLIENT_LIST, in the order of mapping (dwm): the lookup
    // follows that list from events, with no walk of the tree, and finds what a fresh query finds.
    const ::Window a = Create("LWJGL", "first");
    const ::Window b = Create("LWJGL", "second");
    const ::Window c = Create("GLFW30", "third");
    XSync(display, False);
    struct Step {
        const char* what;
        std::function<void()> apply;
        ::Window lwjgl, glfw;
    };
    const std::vector<Step> steps = {
        {"listed, none active: the one mapped last", [&] { SetRootList("_NET_CLIENT_LIST", {a, b, c}); }, b, c},
        {"the first one active: it is in front", [&] { SetRootList("_NET_ACTIVE_WINDOW", {a}); }, a, c},
        {"the GLFW30 window active", [&] { SetRootList("_NET_ACTIVE_WINDOW", {c}); }, b, c},
        {"the second one gone from the list", [&] { SetRootList("_NET_CLIENT_LIST", {a, c}); }, a, c},
        {"a stacking list as well: it decides",
         [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {b, c, a}); }, a, c},
        {"the stacking list gone again", [&] { SetRootList("_NET_CLIENT_LIST_STACKING", {}); }, a, c},
    };
    for (const Step& s : steps) {
        s.apply();
        Settle();
        Platform::FindTopLevelWindow("LWJGL");  // takes in the change
        const int before = RepliesOnThisThread();
        EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), s.lwjgl) << s.what;
        EXPECT_EQ(Platform::FindTopLevelWindow("GLFW30"), s.glfw) << s.what;
        EXPECT_EQ(Platform::FindTopLevelWindow("Other"), 0u) << s.what;
        EXPECT_EQ(RepliesOnThisThread() - before, 0) << s.what << ": no reply waited for";
        EXPECT_EQ(X11Layer::QueriedTopLevelWindow("LWJGL"), s.lwjgl) << s.what << ": fresh query";
        EXPECT_EQ(X11Layer::QueriedTopLevelWindow("GLFW30"), s.glfw) << s.what << ": fresh query";
    }
    SetRootList("_NET_CLIENT_LIST", {});
}

TEST_F(X11LayerTest, APlainListRebuiltByTheWindowManagerKeepsItsClients) {
    // dwm appends each new client to _NET_CLIENT_LIST; when one closes it deletes the list and
    // appends every client again, newest first. The layer may read the list at any point of that.
    auto append = [](::Window w) {
        const unsigned long item = w;
        XChangeProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, 32,
                        PropModeAppend, reinterpret_cast<const unsigned char*>(&item), 1);
        Settle();
    };
    auto removeList = [] {
        XDeleteProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False));
        Settle();
    };
    std::vector<::Window> clients;
    for (const char* instance : {"first", "second", "third"}) {
        const ::Window w = Create("LWJGL", instance, 30 + 40 * static_cast<int>(clients.size()), 40);
        XMapWindow(display, w);
        append(w);
        clients.push_back(w);
    }
    const ::Window a = clients[0], b = clients[1], c = clients[2];
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), c) << "none active: the one mapped last";

    SetRootList("_NET_ACTIVE_WINDOW", {a});
    XSetInputFocus(display, a, RevertToPointerRoot, CurrentTime);
    Settle();
    ASSERT_EQ(Platform::ForegroundWindow(), a);

    // The third one closes; the list is rebuilt, and read while only the second one is back.
    XDestroyWindow(display, c);
    removeList();
    append(b);
    // The first one, not listed for now, still tells of its focus: a locker takes the keyboard.
    const ::Window locker = Create(nullptr, nullptr, 0, 0);
    XMapWindow(display, locker);
    XSync(display, False);
    ASSERT_EQ(XGrabKeyboard(display, locker, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    Settle();
    EXPECT_EQ(Platform::ForegroundWindow(), 0u) << "the keyboard taken from a client that the list left out a moment";
    XUngrabKeyboard(display, CurrentTime);
    Settle();
    EXPECT_EQ(Platform::ForegroundWindow(), a) << "and given back";

    append(a);
    SetRootList("_NET_ACTIVE_WINDOW", {});
    Settle();
    // The list is complete again, newest first: [b, a]. None is active, and the one mapped last is
    // still the second window, whatever the list's order (had the first one been dropped and
    // listed anew, it would count as the newest).
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), b) << "the second window was mapped after the first";
    SetRootList("_NET_CLIENT_LIST", {});
}

TEST_F(X11LayerTest, HugeListsAreReadAFewClassesACall) {
    // Another client writes long lists on the root, of real windows or of numbers that name no
    // window. No call of the layer waits for more than a few replies; the lookups find nothing
    // until every listed class is known (not the GLFW30 window on top while a LWJGL window is
    // still unread), then the game.
    struct Case {
        std::string what;
        int windows;  // real windows of another class
        int bogus;    // numbers that name no window
    };
    std::vector<Case> cases = {{"300 windows", 300, 0}, {"5000 numbers that name no window", 0, 5000}};
    // Whichever call of a pass reads the last class: the button's, or either lookup's.
    constexpr int kNewClientsPerCall = X11Layer::kClassRepliesPerCall / X11Layer::kRepliesPerNewClient;
    for (int n = 40; n < 40 + 3 * kNewClientsPerCall; ++n)
        cases.push_back({std::to_string(n) + " windows", n, 0});
    for (const Case& c : cases) {
        std::vector<::Window> list;
        const ::Window game = Create("LWJGL", "game");
        list.push_back(game);
        for (int i = 0; i < c.windows; ++i) list.push_back(Create("Other", "other"));
        for (int i = 0; i < c.bogus; ++i) list.push_back(0x3f000000 + static_cast<::Window>(i));
        const ::Window glfw = Create("GLFW30", "on-top");
        list.push_back(glfw);
        XSync(display, False);
        SetRootList("_NET_CLIENT_LIST_STACKING", list);
        SetRootList("_NET_ACTIVE_WINDOW", {glfw});
        XSync(display, False);

        // As the click thread's passes call the layer: the button, then the two lookups.
        int passes = 0, mostReplies = 0;
        ::Window found = 0;
        auto counted = [&](auto call) {
            const int before = RepliesOnThisThread();
            const auto result = call();
            mostReplies = std::max(mostReplies, RepliesOnThisThread() - before);
            return result;
        };
        while (found == 0 && passes < 1000) {
            counted([] { return Platform::IsKeyDown(Vk::LButton); });
            found = counted([] { return Platform::FindTopLevelWindow("LWJGL"); });
            const Platform::Window second = counted([] { return Platform::FindTopLevelWindow("GLFW30"); });
            if (found == 0) {
                EXPECT_EQ(second, 0u) << c.what << ": pass " << passes;
            }
            ++passes;
        }
        EXPECT_EQ(found, game) << c.what;
        // Further changes of the list ask nothing more of the windows it already named: a number
        // that names no window is remembered while it stays listed, and a change costs the same
        // few requests however many of them the list holds.
        if (c.bogus > 0) {
            unsigned long mostRequests = 0, errors = 0;
            for (int change = 0; change < 20; ++change) {
                list.push_back(Create("Other", "another"));
                XSync(display, False);
                X11Layer::Sync();
                const X11Layer::Traffic before = X11Layer::Counted();
                SetRootList("_NET_CLIENT_LIST_STACKING", list);
                XSync(display, False);
                Platform::IsKeyDown(Vk::LButton);
                Platform::FindTopLevelWindow("LWJGL");
                XSync(display, False);
                X11Layer::Sync();
                const X11Layer::Traffic after = X11Layer::Counted();
                mostRequests = std::max(mostRequests, after.requests - before.requests);
                errors += after.errors - before.errors;
            }
            std::printf("%s: 20 more list changes, at most %lu requests a change, %lu errors in all\n",
                        c.what.c_str(), mostRequests, errors);
            EXPECT_LE(mostRequests, 16u) << c.what << ": requests a change of the list";
            EXPECT_EQ(errors, 0u) << c.what << ": the numbers that name no window are not asked for again";
        }
        // A call reads the root's lists and at most the bound of classes; each pass reads on, and
        // a number that names no window is forgotten once the server says so.
        EXPECT_LE(mostReplies, X11Layer::kClassRepliesPerCall + 2) << c.what;
        const int windowsListed = c.windows + 2;
        EXPECT_LE(passes, 1 + (windowsListed + kNewClientsPerCall - 1) / kNewClientsPerCall) << c.what;
        std::printf("%s: the game found at pass %d, at most %d replies a call\n", c.what.c_str(), passes,
                    mostReplies);
        SetRootList("_NET_CLIENT_LIST_STACKING", {});
        SetRootList("_NET_ACTIVE_WINDOW", {});
        for (::Window w : windows) XDestroyWindow(display, w);
        windows.clear();
        Settle();
    }
}

TEST_F(X11LayerTest, TwoThreadsInTheLayerWhileWindowsComeAndGo) {
    // As in the program: the click thread's calls and the panel's key scan during a capture run at
    // once, and the panel names the bound key, while windows appear, change and go away.
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0}, keyCalls{0};
    std::thread clicker([&] {
        while (!stop.load()) {
            Platform::IsKeyDown(Vk::LButton);
            Platform::IsKeyDown('K');
            const Platform::Window game = Platform::FindTopLevelWindow("LWJGL");
            if (game != 0 && game == Platform::ForegroundWindow()) {
                Platform::PostMouseMessage(game, Platform::kButtonDownMessage, Platform::kLeftButtonFlag, 0);
                Platform::PostMouseMessage(game, Platform::kButtonUpMessage, 0, 0);
            }
            ++passes;
        }
    });
    std::thread capture([&] {
        char name[16];
        while (!stop.load()) {
            for (int vk = 3; vk <= 254 && !stop.load(); ++vk) {
                Platform::IsKeyDown(vk);
                ++keyCalls;
            }
            Platform::KeyNameText('K', name, sizeof name);
        }
    });
    // Windows come and go for at least 1.5 s, and until both threads have gone through many calls
    // meanwhile: a loaded machine, or ThreadSanitizer, takes longer, and only a thread that stops
    // for good (a deadlock, or a call that waits forever) holds the churn to the hang bound.
    std::vector<::Window> live;
    const auto start = std::chrono::steady_clock::now();
    const auto least = start + std::chrono::milliseconds(1500);
    const auto hang = start + std::chrono::seconds(60);
    auto churning = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < hang && (now < least || passes.load() < 20 || keyCalls.load() < 300);
    };
    for (int round = 0; churning(); ++round) {
        for (int i = 0; i < 8; ++i) {
            const ::Window w = Create(i % 3 ? "LWJGL" : "Other", "game", 10 + i * 20, 10);
            XMapWindow(display, w);
            live.push_back(w);
        }
        while (live.size() > 40) {
            XDestroyWindow(display, live.front());
            live.erase(live.begin());
        }
        SetClass(live[static_cast<size_t>(round) % live.size()], "GLFW30", "renamed");
        XSync(display, False);  // the windows exist before the list names them
        SetRootList("_NET_CLIENT_LIST_STACKING", live);
        SetRootList("_NET_ACTIVE_WINDOW", {live[static_cast<size_t>(round * 7) % live.size()]});
    }
    stop = true;
    clicker.join();
    capture.join();
    // Both ran all along. While the windows come and go, a call of the layer may also read a few of
    // their classes: under ThreadSanitizer a scan of 252 calls can take half a second.
    std::printf("the click thread's passes: %d; the capture's key calls: %d; in %.1f s\n", passes.load(),
                keyCalls.load(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_GE(passes.load(), 20);
    EXPECT_GE(keyCalls.load(), 300);
    Settle();
    for (const char* cls : {"LWJGL", "GLFW30", "Other"})
        EXPECT_EQ(Platform::FindTopLevelWindow(cls), X11Layer::QueriedTopLevelWindow(cls)) << cls;
    EXPECT_EQ(Platform::ForegroundWindow(), X11Layer::QueriedForegroundWindow());
    XSync(display, True);  // the posted clicks
}

TEST_F(X11LayerTest, APassWaitsForNoReplyOnceTheDesktopIsKnown) {
    // The replies counted here are this thread's: the passes run on it.
    const int before = RepliesOnThisThread();
    X11Layer::Sync();
    ASSERT_GT(RepliesOnThisThread(), before) << "replies are counted";

    std::vector<::Window> others;
    for (int i = 0; i < 40; ++i) others.push_back(Create("Other", "other", 10 + i, 10));
    const ::Window game = Create("GLFW30", "game", 30, 40);
    XMapWindow(display, game);
    others.push_back(game);
    SetRootList("_NET_CLIENT_LIST_STACKING", others);
    SetRootList("_NET_ACTIVE_WINDOW", {game});
    Settle();

    State::enabled = true;
    State::bindKey = 'K';
    ClickTimer timer(7);
    bool hotkeyWasDown = false;
    RunStart runStart = RunStart::NotYet;
    struct Phase {
        const char* what;
        bool held;
        int passes;
        bool focusNone;  // with no window manager, the focus is None once the window it was on goes
                         // away: a grab taken then sends nothing, and the layer asks only when
                         // something happens
    };
    TestDesktop::MovePointer(60, 70);  // the presses are the game's
    for (const Phase& phase : {Phase{"waiting, button up", false, 50, false},
                               Phase{"waiting, button up, the focus None", false, 200, true},
                               Phase{"clicking", true, 4, false}}) {
        XSetInputFocus(display, phase.focusNone ? None : PointerRoot, RevertToNone, CurrentTime);
        Set(1, phase.held);
        Settle();
        PassNow(timer, hotkeyWasDown, runStart);  // takes in what changed: the desktop, the positions
        const int start = RepliesOnThisThread();
        for (int i = 0; i < phase.passes; ++i) PassNow(timer, hotkeyWasDown, runStart);
        EXPECT_EQ(RepliesOnThisThread() - start, 0) << phase.what;
    }
    Set(1, false);
    pressed.clear();
    const std::vector<XButtonEvent> got = PostedSinceLastLook(display);
    ASSERT_FALSE(got.empty()) << "the passes clicked the game";
    for (const XButtonEvent& e : got) EXPECT_EQ(e.window, game);

    // Queried on every call instead, the same passes wait for replies.
    X11Layer::Reopen(X11Layer::Mode::QueryEveryCall);
    const int start = RepliesOnThisThread();
    PassNow(timer, hotkeyWasDown, runStart);
    EXPECT_GE(RepliesOnThisThread() - start, 2) << "the hotkey and the button";
}
