// The click thread's idles on X11 wait for what can change their outcome, not for a clock: each
// state that must wake the thread, on a real X server, with input made by XTest and windows and
// the window manager's lists made by the test, whether it comes while the idle waits or lands
// between the pass's reads and its idle (taken in by the idle's own drain, by another thread's
// call, or by a round trip); and quiet stretches in which nothing wakes it: the desktop around it
// moving in every way that changes nothing a pass reads. An idle is run on a thread of its own; its end after the event is waited for up to a
// hang's bound.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "host/program_end.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"
#include "platform/x11/x11_test_hooks.h"
#include "support/fresh_settings.h"
#include "support/test_desktop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kQuiet = std::chrono::milliseconds(1200);  // longer than any sleep an idle once was
constexpr auto kHang = std::chrono::seconds(10);

class Idles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestDesktop::Open()); }
    static void TearDownTestSuite() { TestDesktop::Close(); }

    void SetUp() override {
        ResetSettings();
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
        game = TestDesktop::OpenWindow("LWJGL", "game", 100, 100, 200, 150);
        TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {game});
        TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {game});
        TestDesktop::MovePointer(1200, 1000);
        Settle();
    }
    void TearDown() override {
        TestDesktop::SetButton(Vk::LButton, false);
        TestDesktop::SetKey('K', false);
        for (Platform::Window w : {game, late, plain})
            if (w) TestDesktop::CloseWindow(w);
        TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {});
        TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {});
        g_Running = true;
    }

    // Everything so far taken in, and no wake-up left over: the next idle starts from quiet.
    static void Settle() {
        X11Layer::Sync();
        Platform::WakeClickThread();
        Platform::IdleWait(Platform::Idle::Short, 2);
    }

    // An idle on a thread of its own, as the click thread's.
    struct Running {
        std::atomic<bool> done{false};
        std::thread thread;
        Running(Platform::Idle idle) : thread([this, idle] {
            Platform::IdleWait(idle, idle == Platform::Idle::Short ? 2 : 100);
            done = true;
        }) {}
        ~Running() {
            if (!done) Platform::WakeClickThread();
            thread.join();
        }
        // Whether it ended within the time.
        bool EndsWithin(Clock::duration bound) {
            const auto end = Clock::now() + bound;
            while (!done && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return done;
        }
    };

    // What a pass of the click thread reads before its idle, with K bound: the hotkey and the
    // button, the game window's lookups and the window in front. The idle waits on what they read.
    static void PassReads() {
        if (State::bindKey.load() != 0) Platform::HotkeyDown(State::bindKey.load());
        Platform::IsKeyDown(Vk::LButton);
        for (const char* className : kGameWindowClasses) Platform::FindTopLevelWindow(className);
        Platform::ForegroundWindow();
    }

    // The idle after a pass goes on through a quiet stretch, during which quiet happens, then ends
    // once wake does.
    void ExpectWokenOnlyBy(Platform::Idle idle, const std::string& what, const std::function<void()>& quiet,
                           const std::function<void()>& wake) {
        Settle();
        PassReads();
        Running running(idle);
        const auto began = Clock::now();
        quiet();
        // The whole stretch at least kQuiet, and what came last given time to be taken in.
        const auto rest = std::max<Clock::duration>(kQuiet - (Clock::now() - began), kQuiet / 3);
        EXPECT_FALSE(running.EndsWithin(rest)) << what << ": the idle ended with nothing to wake it";
        const auto start = Clock::now();
        wake();
        EXPECT_TRUE(running.EndsWithin(kHang)) << what << ": the idle did not end";
        std::printf("%s: ended %.1f ms after\n", what.c_str(),
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }

    Platform::Window game = 0, late = 0, plain = 0;
};

void Nothing() {}

}  // namespace

TEST_F(Idles, EachStateThatCanChangeTheOutcomeWakesTheThread) {
    using Platform::Idle;
    struct Case {
        const char* what;
        Idle idle;
        std::function<void()> before;  // the desktop the idle begins on, where it is not the fixture's
        std::function<void()> wake;
    };
    auto noActiveWindow = [] {
        TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {});
        TestDesktop::MovePointer(1200, 1000);
    };
    const std::vector<Case> cases = {
        {"the left button down (armed, button up)", Idle::Short, Nothing,
         [] { TestDesktop::SetButton(Vk::LButton, true); }},
        {"the left button up again", Idle::Short, Nothing, [] { TestDesktop::SetButton(Vk::LButton, false); }},
        {"the bound key down", Idle::Short, Nothing, [] { TestDesktop::SetKey('K', true); }},
        {"the bound key up again", Idle::Short, Nothing, [] { TestDesktop::SetKey('K', false); }},
        {"Enable set from the panel", Idle::Short, Nothing,
         [] {
             State::enabled = true;
             Platform::WakeClickThread();
         }},
        {"a capture ended", Idle::Short, Nothing,
         [] {
             State::isBinding = false;
             Platform::WakeClickThread();
         }},
        {"the end", Idle::Long, Nothing, [] { EndProgram(0); }},
        {"the game window raised (named active)", Idle::Long, noActiveWindow,
         [this] { TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {game}); }},
        {"a game window mapped and listed", Idle::Long, Nothing,
         [this] {
             late = TestDesktop::OpenWindow("GLFW30", "late", 400, 100, 200, 150);
             TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {game, late});
         }},
        // A bare X server's focus, PointerRoot, as twm leaves it: the keys go to the window under
        // the pointer, and with no active window named, that window is in front.
        {"the pointer onto the game, the keyboard following it", Idle::Long, noActiveWindow,
         [this] { TestDesktop::PointAt(game); }},
    };
    State::bindKey = 'K';
    for (const Case& c : cases) {
        c.before();
        ExpectWokenOnlyBy(c.idle, c.what, Nothing, c.wake);
    }
}

TEST_F(Idles, ADesktopThatMovesWakesNothingAPassReads) {
    // What goes on around a clicker at rest, armed with a hotkey bound and the button up, or while
    // the button is held over another window: events arrive, the layer takes them in, and nothing
    // a pass reads changes. A gaming mouse moves a thousand times a second; a game shows its frame
    // rate in its title; a window is dragged; the wheel turns; the user types elsewhere; a panel
    // sends a synthetic move notice every second.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    plain = TestDesktop::OpenWindow("Plain", "plain", 500, 400, 200, 150);
    TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {plain, game});
    State::bindKey = 'K';
    ASSERT_FALSE(Platform::HotkeyDown('K'));  // the pass's, which names the key it follows
    TestDesktop::PointAt(plain);  // where the pointer stays, over another window
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    auto pace = [d] {
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / 60));
    };
    auto retitle = [&](Platform::Window w) {
        for (int i = 0; i < 30; ++i) {
            const std::string title = "Game - " + std::to_string(50 + i % 20) + " FPS";
            const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
            XChangeProperty(d, w, netWmName, utf8, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
            XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, static_cast<int>(title.size()));
            pace();
        }
    };
    struct Row {
        const char* what;
        std::function<void()> quiet;
    };
    const std::vector<Row> rows = {
        {"the pointer moving",
         [] {
             for (int i = 0; i < 200; ++i) TestDesktop::MovePointer(600 + i % 50, 500 + i % 7);
         }},
        {"another client retitling its window 60 times a second", [&] { retitle(plain); }},
        {"the game retitling its own", [&] { retitle(game); }},
        {"a window moved and restacked, its list rewritten, as a drag does",
         [&] {
             for (int i = 0; i < 30; ++i) {
                 XMoveWindow(d, plain, 500 + i % 40, 400 + i % 30);
                 if (i % 2) XRaiseWindow(d, plain);
                 else XLowerWindow(d, plain);
                 pace();
                 TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING",
                                                i % 2 ? std::vector<Platform::Window>{game, plain}
                                                      : std::vector<Platform::Window>{plain, game});
             }
         }},
        {"the wheel turned over another window",
         [&] {
             for (int i = 0; i < 20; ++i) {
                 const unsigned button = i % 10 < 5 ? 4 : 5;
                 XTestFakeButtonEvent(d, button, True, CurrentTime);
                 XTestFakeButtonEvent(d, button, False, CurrentTime);
                 pace();
             }
         }},
        {"keys other than the hotkey typed into another window",
         [&] {
             for (int vk : {'A', 'S', 'D', 'F', 'J', 'L'}) {
                 TestDesktop::SetKey(vk, true);
                 TestDesktop::SetKey(vk, false);
             }
         }},
        {"a synthetic ConfigureNotify sent to a listed window",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 XEvent notice{};
                 XConfigureEvent& c = notice.xconfigure;
                 c.type = ConfigureNotify;
                 c.event = c.window = plain;
                 c.x = 500;
                 c.y = 400;
                 c.width = 200;
                 c.height = 150;
                 XSendEvent(d, plain, False, StructureNotifyMask, &notice);
                 pace();
             }
         }},
    };
    for (const Row& row : rows) {
        for (Platform::Idle idle : {Platform::Idle::Short, Platform::Idle::Long}) {
            const std::string what = std::string(idle == Platform::Idle::Short ? "short idle, " : "long idle, ") + row.what;
            ExpectWokenOnlyBy(idle, what, row.quiet, [] { Platform::WakeClickThread(); });
        }
    }
    XCloseDisplay(d);
}

TEST_F(Idles, AGameListedAmongABurstOfWindowsIsFoundByTheIdlesThatReadTheirClasses) {
    // Many windows listed at once over the game at the bottom of the stack: a call reads a few
    // classes, from the top down, so the game's is read last, by a long idle's own drain. That read
    // changes what the next lookup finds: the idle must end, not wait for an event that will not
    // come.
    for (int burst = 8; burst <= 11; ++burst) {
        TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {});
        Settle();
        PassReads();
        std::vector<Platform::Window> listed = {game};
        for (int i = 0; i < burst; ++i) listed.push_back(TestDesktop::OpenWindow("Plain", "plain", 20 * i, 600, 80, 60));
        TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", listed);
        Platform::Window found = 0;
        int passes = 0;
        for (; passes < 100 && found == 0; ++passes) {
            for (const char* className : kGameWindowClasses)
                if (found == 0) found = Platform::FindTopLevelWindow(className);
            if (found != 0) break;
            Platform::ForegroundWindow();
            Running running(Platform::Idle::Long);
            ASSERT_TRUE(running.EndsWithin(kHang)) << burst << " windows: the long idle after pass " << passes
                                                   << " waits with the game unfound";
        }
        EXPECT_EQ(found, game) << burst << " windows";
        std::printf("%d windows over the game: found at pass %d\n", burst, passes);
        for (size_t i = 1; i < listed.size(); ++i) TestDesktop::CloseWindow(listed[i]);
    }
}

TEST_F(Idles, APressReadIntoTheQueueByARoundTripWhileTheServerIsHeldEndsTheIdle) {
    // The short idle waits, armed, the button up. A client of the test's holds the server; a round
    // trip of the layer's waits meanwhile for its reply: another thread's call, or the idle's own
    // drain reading the client list that the holder rewrote. The holder presses the button (XTest
    // on its own connection) and lets the server go: the press comes in before the reply, and Xlib
    // reads it into its queue while it waits, with nothing left on the connection for the idle's
    // poll. Many times: the idle's poll may see the bytes first.
    Display* holder = XOpenDisplay(nullptr);
    ASSERT_NE(holder, nullptr);
    const Atom stacking = XInternAtom(holder, "_NET_CLIENT_LIST_STACKING", False);
    State::enabled = true;
    struct Way {
        const char* what;
        bool idlesOwn;
    };
    for (const Way way : {Way{"another thread's round trip", false}, Way{"the idle's own drain", true}}) {
        for (int round = 0; round < 15; ++round) {
            const std::string what = std::string(way.what) + ", round " + std::to_string(round);
            TestDesktop::SetButton(Vk::LButton, false);
            Settle();
            PassReads();
            Running running(Platform::Idle::Short);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));  // in its poll
            XGrabServer(holder);
            XSync(holder, False);
            std::thread call;
            if (way.idlesOwn) {
                const long list[] = {static_cast<long>(game)};
                XChangeProperty(holder, DefaultRootWindow(holder), stacking, XA_WINDOW, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), 1);
                XFlush(holder);
            } else {
                call = std::thread([] { X11Layer::RoundTrip(); });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the round trip waits
            XTestFakeButtonEvent(holder, 1, True, CurrentTime);
            XFlush(holder);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XUngrabServer(holder);
            XSync(holder, False);
            if (call.joinable()) call.join();
            EXPECT_TRUE(running.EndsWithin(kHang)) << what << ": the press waits unread in Xlib's queue";
            XTestFakeButtonEvent(holder, 1, False, CurrentTime);
            XSync(holder, False);
            if (HasFailure()) break;
        }
    }
    XCloseDisplay(holder);
}

TEST_F(Idles, AHotkeyPressShorterThanAnIdleIsSeenOnce) {
    State::bindKey = 'K';
    ASSERT_FALSE(Platform::HotkeyDown('K'));
    ExpectWokenOnlyBy(
        Platform::Idle::Short, "the bound key pressed and let go", Nothing, [] {
            TestDesktop::SetKey('K', true);
            TestDesktop::SetKey('K', false);
        });
    X11Layer::Sync();
    EXPECT_FALSE(Platform::IsKeyDown('K')) << "the key is up";
    EXPECT_TRUE(Platform::HotkeyDown('K')) << "the press is seen once";
    EXPECT_FALSE(Platform::HotkeyDown('K')) << "and only once";
}

TEST_F(Idles, WhileTheFocusIsNoneALongIdleLooksAgainAfter100Ms) {
    // No event tells of a grab taken while the focus is None: where the last pass asked for the
    // window in front, the long idle ends when the look is due.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
    Settle();
    Platform::ForegroundWindow();
    {
        Running running(Platform::Idle::Long);
        EXPECT_TRUE(running.EndsWithin(kHang)) << "the look's bound ends the idle";
    }
    // With the focus on a window, nothing is due.
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    ExpectWokenOnlyBy(
        Platform::Idle::Long, "the focus back, nothing due", [] { Platform::ForegroundWindow(); },
        [] { Platform::WakeClickThread(); });
}

TEST_F(Idles, AChangeBetweenThePassAndItsIdleEndsTheIdle) {
    // The pass reads its state, the change lands, something takes it in before the idle waits:
    // the idle must not wait for a change that has already come.
    using Platform::Idle;
    struct Row {
        const char* what;
        Idle idle;
        std::function<void()> state;  // what the pass finds
        std::function<void()> pass;   // its reads, as the click thread makes them
        std::function<void()> change;
        bool serverEvents;            // the change comes as the X server's events
    };
    const std::vector<Row> rows = {
        {"the button down", Idle::Short, [] { State::enabled = true; },
         [] { ASSERT_FALSE(Platform::IsKeyDown(Vk::LButton)); }, [] { TestDesktop::SetButton(Vk::LButton, true); },
         true},
        {"the bound key down", Idle::Short, [] { State::bindKey = 'K'; },
         [] { ASSERT_FALSE(Platform::HotkeyDown('K')); }, [] { TestDesktop::SetKey('K', true); }, true},
        {"the game named active", Idle::Long, [] { TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {}); },
         [this] {
             ASSERT_EQ(Platform::FindTopLevelWindow("LWJGL"), game);
             ASSERT_NE(Platform::ForegroundWindow(), game);
         },
         [this] { TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {game}); }, true},
        {"the game mapped and listed", Idle::Long,
         [this] {
             plain = TestDesktop::OpenWindow("Plain", "plain", 500, 500, 100, 100);
             TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {plain});
         },
         [] {
             for (const char* className : kGameWindowClasses) ASSERT_EQ(Platform::FindTopLevelWindow(className), 0u);
         },
         [this] {
             late = TestDesktop::OpenWindow("GLFW30", "late", 400, 100, 200, 150);
             TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {plain, late});
         },
         true},
        {"a setting changed by the panel", Idle::Short, [] {}, [] { ASSERT_FALSE(State::enabled.load()); },
         [] {
             State::enabled = true;
             Platform::WakeClickThread();  // as the panel does for every setting the thread acts on
         },
         false},
        {"the end", Idle::Long, [] {}, [] { ASSERT_TRUE(g_Running.load()); }, [] { EndProgram(0); }, false},
    };
    enum class Way { IdleEntry, OtherThreadsCall, RoundTrip };
    const std::pair<Way, const char*> ways[] = {
        {Way::IdleEntry, "taken in by the idle's own drain"},
        {Way::OtherThreadsCall, "taken in by another thread's call"},
        {Way::RoundTrip, "read into the queue by a round trip"},
    };
    for (const Row& row : rows) {
        for (const auto& [way, how] : ways) {
            const std::string what = std::string(row.what) + ", " + how;
            // Back to the fixture's desktop: the game listed and active, nothing held.
            ResetSettings();
            g_Running = true;
            TestDesktop::SetButton(Vk::LButton, false);
            TestDesktop::SetKey('K', false);
            for (Platform::Window* w : {&late, &plain})
                if (*w) TestDesktop::CloseWindow(*w), *w = 0;
            TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {game});
            TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {game});
            X11Layer::Sync();
            Platform::HotkeyDown('K');  // the last row's press of it, seen
            row.state();
            Settle();

            row.pass();
            if (HasFatalFailure()) return;
            row.change();
            if (row.serverEvents) {
                ASSERT_TRUE(X11Layer::EventsArrive(10000)) << what << ": the change's events";
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the whole change
            }
            if (way == Way::OtherThreadsCall) {
                std::thread panel([] {
                    char name[16];
                    Platform::KeyNameText('A', name, sizeof name);  // as the panel draws the hotkey's name
                });
                panel.join();
            } else if (way == Way::RoundTrip) {
                X11Layer::RoundTrip();
            }
            Running running(row.idle);
            const auto start = Clock::now();
            EXPECT_TRUE(running.EndsWithin(kHang)) << what << ": the idle waits for a change that has come";
            std::printf("%s: ended %.1f ms after it began\n", what.c_str(),
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
}

TEST_F(Idles, TheEndStopsTheClickThreadInItsIdle) {
    // The real click thread, at rest in its idle (armed, the button up): the program's end wakes it,
    // and it has returned before the end's wait for it is over.
    State::enabled = true;
    std::thread clicker(ClickerThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = Clock::now();
    EXPECT_EQ(EndProgram(0), 0);
    const double tookMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_TRUE(WaitForClickerThread(0)) << "the click thread was still in its idle when the end gave up on it";
    std::printf("the end took %.1f ms (its bound: %d ms)\n", tookMs, kLongestPassMs);
    if (!WaitForClickerThread(0)) Platform::WakeClickThread();  // so that it can be joined
    clicker.join();
}
