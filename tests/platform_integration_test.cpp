// The click thread and the platform layer against real windows of the window system, with the
// user's button and keys injected as real input.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "support/fresh_settings.h"
#include "platform/platform.h"
#include "platform/random_seed.h"
#include "platform/virtual_keys.h"
#include "support/test_desktop.h"

#ifndef _WIN32
#include <cstdlib>

#include "platform/x11/x11_test_hooks.h"
#endif

namespace {

using TestDesktop::Received;

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(TestDesktop::Open()) << "no display";
#ifndef _WIN32
        // The same tests over the layer's fallback: a fresh query on every call, as without
        // XInput 2 raw events and without a window manager.
        if (std::getenv("CLICKER_TEST_X11_QUERIES")) {
            X11Layer::Reopen(X11Layer::Mode::QueryEveryCall);
            ASSERT_FALSE(X11Layer::TracksInput());
        }
#endif
    }
    static void TearDownTestSuite() { TestDesktop::Close(); }

    void SetUp() override {
        ASSERT_EQ(Platform::Open(), nullptr);
        ResetSettings();
        TestDesktop::MovePointer(1200, 1000);  // away from every test window
    }

    void TearDown() override {
        StopClicker();
        TestDesktop::SetButton(Vk::LButton, false);
        for (Platform::Window w : windows) TestDesktop::CloseWindow(w);
        g_Running = true;
    }

    Platform::Window Window(const char* cls, const char* instance, int x) {
        const Platform::Window w = TestDesktop::OpenWindow(cls, instance, x, 100, 200, 150);
        windows.push_back(w);
        return w;
    }

    void StartClicker() { clicker = std::thread(ClickerThread); }
    void StopClicker() {
        g_Running = false;
        Platform::WakeClickThread();  // an idle that waits for events ends, as the program's end does
        if (clicker.joinable()) clicker.join();
    }

    std::vector<Platform::Window> windows;
    std::thread clicker;
};

// The user's press on the game; the game is then brought to the front, as a window manager does.
void HoldLeftButtonWith(Platform::Window game, int physicalButton = Vk::LButton) {
    TestDesktop::PointAt(game);
    TestDesktop::SetButton(physicalButton, true);
    TestDesktop::Focus(game);
}

size_t Posted(const std::vector<Received>& got) {
    return static_cast<size_t>(std::count_if(got.begin(), got.end(), [](const Received& r) { return !r.real; }));
}

// Every press is followed by its release, each carrying a real click's fields. A stretch of the
// log may begin with the release of a click pressed before it, and end with a press.
void ExpectWellFormedClicks(std::vector<Received> got, Platform::Window target, bool stretch = true) {
    got.erase(std::remove_if(got.begin(), got.end(), [](const Received& r) { return r.real; }), got.end());
    if (stretch && !got.empty() && !got.front().press) got.erase(got.begin());
    if (stretch && !got.empty() && got.back().press) got.pop_back();
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].window, target);
        EXPECT_EQ(got[i].press, i % 2 == 0) << "message " << i;
        EXPECT_EQ(got[i].detail, got[i].press ? TestDesktop::ExpectedPressDetail()
                                              : TestDesktop::ExpectedReleaseDetail());
    }
}

}  // namespace

TEST_F(Desktop, FindsWindowsByClassAndForeground) {
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), 0u);
    const Platform::Window game = Window("LWJGL", "game", 100);
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), game);
    EXPECT_EQ(Platform::FindTopLevelWindow("GLFW30"), 0u);
    TestDesktop::Focus(game);
    EXPECT_EQ(Platform::ForegroundWindow(), game);

    const Platform::Window other = Window("Other", "other", 400);
    TestDesktop::Focus(other);
    EXPECT_EQ(Platform::ForegroundWindow(), other);
}

#ifndef _WIN32
TEST_F(Desktop, InstanceNameAloneIdentifiesTheWindow) {
    // A GLFW program's instance name comes from RESOURCE_NAME; its class stays its own.
    const Platform::Window w = Window("SomeGame", "GLFW30", 100);
    EXPECT_EQ(Platform::FindTopLevelWindow("GLFW30"), w);
}
#endif

#ifndef _WIN32
TEST_F(Desktop, WindowManagerListsDecide) {
    // Two windows of the class; the window manager lists only the second, and says which is active.
    const Platform::Window unlisted = Window("LWJGL", "game", 100);
    const Platform::Window listed = Window("LWJGL", "game", 400);
    const Platform::Window other = Window("Other", "other", 700);
    TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {other, listed});
    TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {listed});
    // As in the click thread's pass, the button's state first: the layer reads the windows'
    // classes in its other calls, and a lookup takes them as they are.
    Platform::IsKeyDown(Vk::LButton);
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), listed);
    EXPECT_EQ(Platform::FindTopLevelWindow("GLFW30"), 0u);
    EXPECT_EQ(Platform::ForegroundWindow(), listed);
    TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {listed, other, unlisted});
    Platform::IsKeyDown(Vk::LButton);
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), unlisted) << "the top of the stack first";
    TestDesktop::SetRootWindowList("_NET_ACTIVE_WINDOW", {});
    TestDesktop::SetRootWindowList("_NET_CLIENT_LIST_STACKING", {});
    TestDesktop::Focus(other);
    EXPECT_EQ(Platform::ForegroundWindow(), other) << "without a window manager, the input focus";
}
#endif

TEST_F(Desktop, KeyAndButtonStates) {
    struct Case {
        int vk;
        bool isButton;
    };
    const Case cases[] = {{Vk::LButton, true}, {Vk::RButton, true}, {Vk::MButton, true},
                          {Vk::XButton1, true}, {Vk::XButton2, true}, {'K', false},
                          {0x70, false}, {0xA0, false}};
    const auto set = [](const Case& c, bool down) {
        if (c.isButton) {
            TestDesktop::SetButton(c.vk, down);
        } else {
            TestDesktop::SetKey(c.vk, down);
        }
        TestDesktop::Pump(30);
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Platform::IsKeyDown(c.vk)) << c.vk;
        set(c, true);
        EXPECT_TRUE(Platform::IsKeyDown(c.vk)) << c.vk;
        if (c.vk == 0xA0) {
            EXPECT_TRUE(Platform::IsKeyDown(0x10)) << "the generic Shift follows either hand";
        }
        set(c, false);
        EXPECT_FALSE(Platform::IsKeyDown(c.vk)) << c.vk;
    }
}

TEST_F(Desktop, AnyIntIsASafeKeyCode) {
    for (int vk : {INT32_MIN, -1, 0, 3, 7, 255, 256, 65536, INT32_MAX}) {
        EXPECT_FALSE(Platform::IsKeyDown(vk)) << vk;
        char buf[16];
        const int n = Platform::KeyNameText(vk, buf, sizeof buf);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 15);
    }
}

TEST_F(Desktop, PostToAVanishedWindowIsHarmless) {
    const Platform::Window w = Window("LWJGL", "game", 100);
    TestDesktop::CloseWindow(w);
    windows.clear();
    Platform::PostMouseMessage(w, Platform::kButtonDownMessage, Platform::kLeftButtonFlag, 0);
    Platform::PostMouseMessage(w, Platform::kButtonUpMessage, 0, 0);
    EXPECT_EQ(Platform::FindTopLevelWindow("LWJGL"), 0u);
}

TEST_F(Desktop, ClicksWhileHeldAndStopsOnEachCondition) {
    const Platform::Window game = Window("LWJGL", "game", 100);
    const Platform::Window other = Window("Notepad", "notepad", 400);
    TestDesktop::Focus(game);
    const size_t before = TestDesktop::AllReceived().size();
    State::enabled = true;
    StartClicker();

    // Nothing while the button is up.
    for (const Received& r : TestDesktop::Pump(300)) EXPECT_TRUE(r.real);

    HoldLeftButtonWith(game);
    auto got = TestDesktop::Pump(1000);
    ASSERT_GE(got.size(), 8u) << "about 13 clicks per second";
    ExpectWellFormedClicks(got, game);

    struct Stop {
        const char* what;
        void (*apply)(Platform::Window other);
        void (*undo)(Platform::Window game);
    };
    const Stop stops[] = {
        {"released", [](Platform::Window) { TestDesktop::SetButton(Vk::LButton, false); },
         [](Platform::Window g) { HoldLeftButtonWith(g); }},
        // As the panel does: the setting, and the click thread woken to it.
        {"disarmed",
         [](Platform::Window) {
             State::enabled = false;
             Platform::WakeClickThread();
         },
         [](Platform::Window) {
             State::enabled = true;
             Platform::WakeClickThread();
         }},
        {"another window in front", [](Platform::Window o) { TestDesktop::Focus(o); },
         [](Platform::Window g) { TestDesktop::Focus(g); }},
    };
    for (const Stop& s : stops) {
        s.apply(other);
        // A click under way finishes: at most one press and its release after the change.
        auto tail = TestDesktop::Pump(200);
        tail.erase(std::remove_if(tail.begin(), tail.end(), [](const Received& r) { return r.real; }), tail.end());
        EXPECT_LE(tail.size(), 2u) << s.what;
        if (tail.size() == 1) {
            EXPECT_FALSE(tail[0].press) << s.what;
        }
        for (const Received& r : TestDesktop::Pump(400)) EXPECT_TRUE(r.real) << s.what;
        s.undo(game);
        got = TestDesktop::Pump(600);
        EXPECT_GE(got.size(), 4u) << "clicking resumes after: " << s.what;
        ExpectWellFormedClicks(got, game);
    }
    StopClicker();
    TestDesktop::Pump(200);
    const auto& all = TestDesktop::AllReceived();
    ExpectWellFormedClicks({all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}, game, false);
}

TEST_F(Desktop, HotkeyArmsAndDisarms) {
    const Platform::Window game = Window("LWJGL", "game", 100);
    TestDesktop::Focus(game);
    State::bindKey = 'K';
    StartClicker();
    TestDesktop::Pump(50);
    TestDesktop::SetKey('K', true);
    TestDesktop::Pump(50);
    TestDesktop::SetKey('K', false);
    TestDesktop::Pump(50);
    EXPECT_TRUE(State::enabled.load());
    HoldLeftButtonWith(game);
    const auto got = TestDesktop::Pump(500);
    EXPECT_GE(std::count_if(got.begin(), got.end(), [](const Received& r) { return !r.real; }), 4);
    TestDesktop::SetKey('K', true);
    TestDesktop::Pump(300);
    TestDesktop::SetKey('K', false);
    EXPECT_FALSE(State::enabled.load());
}

TEST_F(Desktop, ThePointerIsOverTheWindowOnTopUnderIt) {
    const Platform::Window a = Window("LWJGL", "a", 100);
    const Platform::Window b = Window("Notepad", "b", 400);
    const Platform::Window onA = TestDesktop::OpenWindow("Notepad", "over", 150, 120, 50, 50);  // over a's corner
    windows.push_back(onA);
    // A child window of a's own, which the pointer over it is in: a game's view inside its window.
    TestDesktop::OpenChildWindow(a, 100, 40, 60, 60);
    TestDesktop::Pump(50);
    struct Case {
        int x, y;
        Platform::Window over;
    };
    const Case cases[] = {{250, 200, a}, {500, 200, b}, {170, 140, onA}, {350, 200, 0}, {1200, 1000, 0},
                          {230, 170, a}};
    for (const Case& c : cases) {
        TestDesktop::MovePointer(c.x, c.y);
        TestDesktop::Pump(30);
        for (Platform::Window w : {a, b, onA})
            EXPECT_EQ(Platform::PointerIsOver(w), w == c.over) << "at " << c.x << ", " << c.y << ": window " << w;
    }
}

TEST_F(Desktop, APressOnAnotherWindowStartsNoClicks) {
    // The press lands on another window while the game is still in front, as before the window
    // system has handled it: nothing for the game while the button is held. Let go, and pressed on
    // the game: clicks.
    const Platform::Window game = Window("LWJGL", "game", 100);
    const Platform::Window other = Window("Notepad", "notepad", 400);
    State::enabled = true;
    StartClicker();
    TestDesktop::PointAt(other);
    TestDesktop::SetButton(Vk::LButton, true);
    TestDesktop::Focus(game);
    EXPECT_EQ(Posted(TestDesktop::Pump(600)), 0u) << "the press on another window";
    TestDesktop::SetButton(Vk::LButton, false);
    TestDesktop::Pump(100);
    HoldLeftButtonWith(game);
    const auto got = TestDesktop::Pump(600);
    EXPECT_GE(Posted(got), 4u) << "the press on the game";
    ExpectWellFormedClicks(got, game);
}

TEST_F(Desktop, ThePrimaryButtonIsTheOneTheUserSet) {
    // Swapped for a left-handed user: the physical right button is the primary one, which the game
    // reads as its left button, and so does the clicker; the physical left clicks nothing. On X11
    // the swap may be in the core mapping or in the device's own map, which the server applies
    // first: both swapped is no swap at all.
    const Platform::Window game = Window("LWJGL", "game", 100);
    TestDesktop::Focus(game);
    State::enabled = true;
    StartClicker();
    struct Swap {
        const char* how;
        bool core, device;
    };
    std::vector<Swap> swaps = {{"the system's setting (the pointer's mapping on X11)", true, false}};
#ifndef _WIN32
    swaps.push_back({"the device's own map", false, true});
    swaps.push_back({"the device's own map and the pointer's mapping, each undoing the other", true, true});
#endif
    struct Case {
        const char* what;
        bool right;  // the physical right button held, else the left
    };
    const Case cases[] = {{"the physical right held", true}, {"the physical left held", false}};
    for (const Swap& swap : swaps) {
        TestDesktop::SwapButtons(swap.core);
#ifndef _WIN32
        TestDesktop::SwapDeviceButtons(swap.device);
#endif
        TestDesktop::Pump(100);
        const bool rightIsPrimary = swap.core != swap.device;
        for (const Case& c : cases) {
            const std::string what = std::string(swap.how) + ", " + c.what;
            const int physical = c.right ? Vk::RButton : Vk::LButton;
            const bool clicks = c.right == rightIsPrimary;
            HoldLeftButtonWith(game, physical);
            EXPECT_EQ(Platform::IsKeyDown(Vk::LButton), clicks) << what << ": the primary reads as down";
            const size_t posted = Posted(TestDesktop::Pump(600));
            if (clicks) EXPECT_GE(posted, 4u) << what;
            else EXPECT_EQ(posted, 0u) << what;
            TestDesktop::SetButton(physical, false);
            TestDesktop::Pump(200);
        }
    }
    TestDesktop::SwapButtons(false);
#ifndef _WIN32
    TestDesktop::SwapDeviceButtons(false);
#endif
}

TEST(RandomSeed, FallsBackWhenTheSourceFails) {
    const auto failing = []() -> uint32_t { throw std::runtime_error("no entropy"); };
    const uint32_t a = Platform::SeedOrFallback(failing);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const uint32_t b = Platform::SeedOrFallback(failing);
    EXPECT_NE(a, b) << "the clock moves the fallback";
    EXPECT_EQ(Platform::SeedOrFallback([] { return 77u; }), 77u);
    EXPECT_NE(Platform::RandomSeed(), Platform::RandomSeed());
}
