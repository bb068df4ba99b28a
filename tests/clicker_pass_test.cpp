#include "click/clicker_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "click/state.h"
#include "support/fresh_settings.h"
#include "platform/fake_platform.h"
#include "platform/virtual_keys.h"

using FakePlatform::Call;

namespace {

constexpr Platform::Window kGame = 0x1001;
constexpr Platform::Window kOther = 0x2002;

class ClickerPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakePlatform::Reset();
        ResetSettings();
        timer = ClickTimer{12345};
        hotkeyWasDown = false;
        runStart = RunStart::NotYet;
    }
    void TearDown() override { g_Running = true; }

    // Armed, left button held, the game window in front.
    void ReadyToClick() {
        State::enabled = true;
        FakePlatform::SetKeyDown(Vk::LButton, true);
        FakePlatform::AddWindow(kGame, "LWJGL");
        FakePlatform::SetForeground(kGame);
        FakePlatform::SetWindowUnderPointer(kGame);
    }

    bool Pass() { return ClickerPass(timer, hotkeyWasDown, runStart); }

    ClickTimer timer{12345};
    bool hotkeyWasDown = false;
    RunStart runStart = RunStart::NotYet;
};

std::vector<int> SleepsOf(const std::vector<FakePlatform::Entry>& log) {
    std::vector<int> out;
    for (const auto& e : log)
        if (e.call == Call::Sleep) out.push_back(e.ms);
    return out;
}

}  // namespace

TEST_F(ClickerPassTest, ClickPostsPressSleepsReleasesSleeps) {
    ReadyToClick();
    ClickTimer expected{12345};
    for (int click = 0; click < 30; ++click) {
        FakePlatform::ClearLog();
        ASSERT_TRUE(Pass());
        const ClickTiming t = expected.NextClick(false, 13);
        const auto log = FakePlatform::Log();
        std::vector<Call> order;
        for (const auto& e : log)
            if (e.call == Call::Post || e.call == Call::Sleep) order.push_back(e.call);
        ASSERT_EQ(order, (std::vector<Call>{Call::Post, Call::Sleep, Call::Post, Call::Sleep}));
        const auto posts = FakePlatform::Calls(Call::Post);
        EXPECT_EQ(posts[0].window, kGame);
        EXPECT_EQ(posts[0].message, 0x0201u);
        EXPECT_EQ(posts[0].wParam, 0x0001u);
        EXPECT_EQ(posts[0].lParam, 0);
        EXPECT_EQ(posts[1].window, kGame);
        EXPECT_EQ(posts[1].message, 0x0202u);
        EXPECT_EQ(posts[1].wParam, 0u);
        EXPECT_EQ(posts[1].lParam, 0);
        EXPECT_EQ(SleepsOf(log), (std::vector<int>{t.pressMs, t.releaseMs}));
    }
}

TEST_F(ClickerPassTest, ShortIdleWhenClickingIsNotWanted) {
    struct Case {
        const char* what;
        bool enabled, button, binding;
    };
    const Case cases[] = {
        {"disarmed", false, true, false},
        {"left button up", true, false, false},
        {"capture under way", true, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        ReadyToClick();
        for (int i = 0; i < 3; ++i) Pass();  // three clicks into the run
        ASSERT_EQ(timer.ClickCount(), 3);
        State::enabled = c.enabled;
        FakePlatform::SetKeyDown(Vk::LButton, c.button);
        State::isBinding = c.binding;
        FakePlatform::ClearLog();
        ASSERT_TRUE(Pass());
        EXPECT_TRUE(FakePlatform::Calls(Call::Post).empty()) << c.what;
        EXPECT_TRUE(FakePlatform::Calls(Call::FindWindow).empty()) << c.what;
        EXPECT_EQ(SleepsOf(FakePlatform::Log()), std::vector<int>{2}) << c.what;
        EXPECT_EQ(timer.ClickCount(), 0) << c.what << ": the run restarts";
    }
}

TEST_F(ClickerPassTest, LongIdleKeepsTheRun) {
    struct Case {
        const char* what;
        Platform::Window windowClassLwjgl, windowClassGlfw, foreground;
    };
    const Case cases[] = {
        {"no game window", 0, 0, kOther},
        {"game window behind another", kGame, 0, kOther},
        {"LWJGL behind, GLFW30 in front", kGame, kOther, kOther},
    };
    for (const Case& c : cases) {
        SetUp();
        ReadyToClick();
        for (int i = 0; i < 3; ++i) Pass();
        const int count = timer.ClickCount();
        FakePlatform::Reset();
        FakePlatform::SetKeyDown(Vk::LButton, true);
        if (c.windowClassLwjgl) FakePlatform::AddWindow(c.windowClassLwjgl, "LWJGL");
        if (c.windowClassGlfw) FakePlatform::AddWindow(c.windowClassGlfw, "GLFW30");
        FakePlatform::SetForeground(c.foreground);
        ASSERT_TRUE(Pass());
        EXPECT_TRUE(FakePlatform::Calls(Call::Post).empty()) << c.what;
        EXPECT_EQ(SleepsOf(FakePlatform::Log()), std::vector<int>{100}) << c.what;
        EXPECT_EQ(timer.ClickCount(), count) << c.what;
    }
}

TEST_F(ClickerPassTest, ARunBeginsOnlyWithAPressOnTheGame) {
    // The game in front as the button goes down: whether the press was the game's is asked once,
    // at the run's first click, and a press anywhere else clicks nothing while the button is held.
    struct Case {
        const char* what;
        Platform::Window underPointer;
        bool clicks;
    };
    const Case cases[] = {
        {"pressed on the game", kGame, true},
        {"pressed on another window, the game still in front", kOther, false},
        {"pressed on no window of the desktop", 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        ReadyToClick();
        FakePlatform::SetWindowUnderPointer(c.underPointer);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(Pass());
        EXPECT_EQ(FakePlatform::Calls(Call::Post).size(), c.clicks ? 10u : 0u) << c.what;
        EXPECT_EQ(FakePlatform::Calls(Call::PointerQuery).size(), 1u) << c.what << ": asked once, as the run began";
        if (!c.clicks) {
            EXPECT_EQ(SleepsOf(FakePlatform::Log()), std::vector<int>(5, kShortIdleMs)) << c.what;
            EXPECT_EQ(timer.ClickCount(), 0) << c.what;
        }
    }
}

TEST_F(ClickerPassTest, APressElsewhereClicksNothingUntilTheButtonIsLetGo) {
    ReadyToClick();
    FakePlatform::SetWindowUnderPointer(kOther);
    ASSERT_TRUE(Pass());
    // Still held, and dragged over the game: the press was not the game's.
    FakePlatform::SetWindowUnderPointer(kGame);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pass());
    EXPECT_TRUE(FakePlatform::Calls(Call::Post).empty());
    // Let go, and pressed again on the game: a run of its own.
    FakePlatform::SetKeyDown(Vk::LButton, false);
    ASSERT_TRUE(Pass());
    FakePlatform::SetKeyDown(Vk::LButton, true);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(FakePlatform::Calls(Call::Post).size(), 2u);
    EXPECT_EQ(FakePlatform::Calls(Call::PointerQuery).size(), 2u) << "once for each run";
}

TEST_F(ClickerPassTest, WhereThePressWasIsAskedAtTheFirstPassThatFindsTheGameInFrontOrNot) {
    // The game behind another window as the button goes down, in front a pass later. A press on
    // the game that brings it in front is the game's; a press on another window that the pointer
    // then drags onto the game, which comes in front as the keyboard follows the pointer (twm, a
    // bare X server), is not.
    struct Case {
        const char* what;
        Platform::Window underPointerAtThePress, underPointerLater;
        bool clicks;
    };
    const Case cases[] = {
        {"pressed on the game behind, which the press brings in front", kGame, kGame, true},
        {"pressed on another window, dragged onto the game, which comes in front", kOther, kGame, false},
    };
    for (const Case& c : cases) {
        SetUp();
        ReadyToClick();
        FakePlatform::SetForeground(kOther);
        FakePlatform::SetWindowUnderPointer(c.underPointerAtThePress);
        ASSERT_TRUE(Pass());
        FakePlatform::SetWindowUnderPointer(c.underPointerLater);
        FakePlatform::SetForeground(kGame);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pass());
        EXPECT_EQ(FakePlatform::Calls(Call::Post).size(), c.clicks ? 6u : 0u) << c.what;
        EXPECT_EQ(FakePlatform::Calls(Call::PointerQuery).size(), 1u) << c.what << ": asked once, at the press";
    }
}

TEST_F(ClickerPassTest, ARunUnderWayGoesOnWhereverThePointerGoes) {
    ReadyToClick();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pass());
    // The pointer off the game, and the game behind another window and back, the button held: the
    // run goes on with its count, and nothing is asked again.
    FakePlatform::SetWindowUnderPointer(kOther);
    ASSERT_TRUE(Pass());
    FakePlatform::SetForeground(kOther);
    ASSERT_TRUE(Pass());
    FakePlatform::SetForeground(kGame);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(FakePlatform::Calls(Call::Post).size(), 10u);
    EXPECT_EQ(timer.ClickCount(), 5);
    EXPECT_EQ(FakePlatform::Calls(Call::PointerQuery).size(), 1u);
}

TEST_F(ClickerPassTest, FallsBackToGlfwOnlyWithoutLwjgl) {
    ReadyToClick();
    FakePlatform::Reset();
    FakePlatform::SetKeyDown(Vk::LButton, true);
    FakePlatform::AddWindow(kOther, "GLFW30");
    FakePlatform::SetForeground(kOther);
    FakePlatform::SetWindowUnderPointer(kOther);
    ASSERT_TRUE(Pass());
    const auto finds = FakePlatform::Calls(Call::FindWindow);
    ASSERT_EQ(finds.size(), 2u);
    EXPECT_EQ(finds[0].className, "LWJGL");
    EXPECT_EQ(finds[1].className, "GLFW30");
    const auto posts = FakePlatform::Calls(Call::Post);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].window, kOther);

    // With an LWJGL window present, GLFW30 is never asked for.
    FakePlatform::AddWindow(kGame, "LWJGL");
    FakePlatform::SetForeground(kGame);
    FakePlatform::ClearLog();
    ASSERT_TRUE(Pass());
    EXPECT_EQ(FakePlatform::Calls(Call::FindWindow).size(), 1u);
}

TEST_F(ClickerPassTest, HotkeyInvertsOncePerPress) {
    State::bindKey = 'K';
    // Key pattern over passes, and the armed state after each.
    const bool keyDown[] = {false, true, true, true, false, false, true, false};
    const bool armed[] = {false, true, true, true, true, true, false, false};
    int flips = 0;
    for (size_t i = 0; i < std::size(keyDown); ++i) {
        FakePlatform::SetKeyDown('K', keyDown[i]);
        ASSERT_TRUE(Pass());
        EXPECT_EQ(State::enabled.load(), armed[i]) << "pass " << i;
        EXPECT_EQ(hotkeyWasDown, keyDown[i]);
        flips += i > 0 && armed[i] != armed[i - 1];
        // The panel, waiting for its events, is woken to show each flip.
        EXPECT_EQ(FakePlatform::WakesSoFar().panel, flips) << "pass " << i;
    }
}

TEST_F(ClickerPassTest, NoKeyPolledWithoutBindingOrDuringCapture) {
    FakePlatform::SetKeyDown('K', true);
    hotkeyWasDown = false;
    ASSERT_TRUE(Pass());  // nothing bound
    State::bindKey = 'K';
    State::isBinding = true;
    ASSERT_TRUE(Pass());  // capture under way
    for (const auto& e : FakePlatform::Calls(Call::KeyQuery)) EXPECT_EQ(e.key, Vk::LButton);
    EXPECT_FALSE(State::enabled.load());
    EXPECT_FALSE(hotkeyWasDown) << "kept while no key is polled";

    // Capture ends with the new key still held: the first poll counts as a press.
    State::isBinding = false;
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(State::enabled.load());
    EXPECT_TRUE(hotkeyWasDown);
}

TEST_F(ClickerPassTest, HotkeyWorksWhateverTheForeground) {
    State::bindKey = 0x70;  // F1
    FakePlatform::SetForeground(kOther);
    FakePlatform::SetKeyDown(0x70, true);
    ASSERT_TRUE(Pass());
    EXPECT_TRUE(State::enabled.load());
}

TEST_F(ClickerPassTest, SettingsAreReadOncePerPassAndPerClick) {
    ReadyToClick();
    State::bindKey = 'K';
    // While the press sleeps, the panel switches to Blatant Mode and the hotkey disarms: the click
    // under way keeps its timing, the next pass sees the hotkey, and the pass after that idles.
    ClickTimer expected{12345};
    const ClickTiming first = expected.NextClick(false, 13);
    bool changed = false;
    FakePlatform::OnSleep([&](int64_t) {
        if (changed) return;
        changed = true;
        State::blatant = true;
        State::cps = 20;
        FakePlatform::SetKeyDown('K', true);
    });
    ASSERT_TRUE(Pass());
    EXPECT_EQ(SleepsOf(FakePlatform::Log()), (std::vector<int>{first.pressMs, first.releaseMs}));
    EXPECT_TRUE(State::enabled.load());
    FakePlatform::ClearLog();
    ASSERT_TRUE(Pass());  // sees the hotkey go down: disarmed, short idle
    EXPECT_FALSE(State::enabled.load());
    EXPECT_TRUE(FakePlatform::Calls(Call::Post).empty());
}

TEST_F(ClickerPassTest, ReleaseMidClickFinishesTheClickThenRestartsTheRun) {
    ReadyToClick();
    Pass();
    Pass();
    ASSERT_EQ(timer.ClickCount(), 2);
    FakePlatform::OnSleep([](int64_t) { FakePlatform::SetKeyDown(Vk::LButton, false); });
    FakePlatform::ClearLog();
    ASSERT_TRUE(Pass());
    const auto posts = FakePlatform::Calls(Call::Post);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].message, 0x0202u) << "the release is still posted";
    EXPECT_EQ(SleepsOf(FakePlatform::Log()).size(), 2u);
    ASSERT_TRUE(Pass());
    EXPECT_EQ(timer.ClickCount(), 0);
}

TEST_F(ClickerPassTest, EndsWhenRunningIsCleared) {
    ReadyToClick();
    g_Running = false;
    EXPECT_FALSE(Pass());
    EXPECT_TRUE(FakePlatform::Log().empty());
}

TEST_F(ClickerPassTest, AnEndThatComesBeforeThePressStopsThePass) {
    // The end comes while the pass looks for the game window (reading classes and process maps on
    // a loaded machine), and the lookup outlasts the end's wait for the pass: the pass posts no
    // press, which the process's end would leave without its release. With the game of either
    // class, so that the end comes during the pass's last lookup.
    for (const char* className : kGameWindowClasses) {
        FakePlatform::Reset();
        State::enabled = true;
        FakePlatform::SetKeyDown(Vk::LButton, true);
        FakePlatform::AddWindow(kGame, className);
        FakePlatform::SetForeground(kGame);
        FakePlatform::SetWindowUnderPointer(kGame);
        FakePlatform::OnFindWindow([&] {
            if (FakePlatform::Calls(Call::FindWindow).back().className != className) return;
            g_Running = false;
            FakePlatform::AdvanceMs(kLongestPassMs + 50);
        });
        EXPECT_FALSE(Pass()) << "the end during the lookup of " << className;
        EXPECT_TRUE(FakePlatform::Calls(Call::Post).empty()) << "a press after the end, " << className;
        g_Running = true;
    }
}

TEST_F(ClickerPassTest, OutOfRangeBindKeyIsHarmless) {
    for (int key : {-1, 255, 256, 100000, INT32_MIN}) {
        State::bindKey = key;
        ASSERT_TRUE(Pass());
        EXPECT_FALSE(State::enabled.load()) << key;
    }
}

TEST_F(ClickerPassTest, ThreadRunsUntilRunningIsCleared) {
    // The real thread on the fake layer, with the panel's writes racing it from this thread.
    ReadyToClick();
    State::bindKey = 'K';
    FakePlatform::SetSeed(99);
    std::atomic<int> sleeps{0};
    FakePlatform::OnSleep([&](int64_t) { sleeps.fetch_add(1); });
    std::thread clicker(ClickerThread);
    for (int i = 0; i < 2000 && sleeps.load() < 400; ++i) {
        State::cps = 1 + i % 20;
        State::blatant = i % 3 == 0;
        InvertFlag(State::enabled);
        std::this_thread::yield();
    }
    g_Running = false;
    clicker.join();
    const auto posts = FakePlatform::Calls(Call::Post);
    for (size_t i = 0; i < posts.size(); ++i)
        EXPECT_EQ(posts[i].message, i % 2 == 0 ? 0x0201u : 0x0202u) << "press and release alternate";
}
