#include "click/clicker_thread.h"

#include <atomic>

#include "click/state.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"

namespace {

std::atomic<bool> g_clickerEnded{false};

void ShortIdle(ClickTimer& timer, RunStart& runStart) {
    Platform::IdleWait(Platform::Idle::Short, kShortIdleMs);
    timer.ResetRun();
    runStart = RunStart::NotYet;
}

Platform::Window FindGameWindow() {
    for (const char* className : kGameWindowClasses)
        if (Platform::Window w = Platform::FindTopLevelWindow(className)) return w;
    return 0;
}

}  // namespace

bool ClickerPass(ClickTimer& timer, bool& hotkeyWasDown, RunStart& runStart) {
    if (!g_Running.load(kRelaxed)) return false;

    const int32_t key = State::bindKey.load(kRelaxed);
    if (key != 0 && !State::isBinding.load(kRelaxed)) {
        const bool down = Platform::HotkeyDown(key);
        if (down && !hotkeyWasDown) {
            InvertFlag(State::enabled);
            Platform::WakePanel();  // its switch shows the flip
        }
        hotkeyWasDown = down;
    }

    if (!State::enabled.load(kRelaxed) || !Platform::IsKeyDown(Vk::LButton) ||
        State::isBinding.load(kRelaxed)) {
        ShortIdle(timer, runStart);
        return true;
    }

    // Where the press was, asked at the first pass that finds the game, in front or not: a press
    // on another window leaves the game in front until the window system has handled it, and where
    // the keyboard follows the pointer, a press dragged onto the game brings it in front; neither
    // is the game's, and nothing is clicked until the button is let go. A press on the game that
    // brings it in front is the game's.
    const Platform::Window game = FindGameWindow();
    if (game != 0 && runStart == RunStart::NotYet)
        runStart = Platform::PointerIsOver(game) ? RunStart::OnTheGame : RunStart::Elsewhere;
    if (game == 0 || game != Platform::ForegroundWindow()) {
        Platform::IdleWait(Platform::Idle::Long, kLongIdleMs);
        return true;
    }
    if (runStart == RunStart::Elsewhere) {
        Platform::IdleWait(Platform::Idle::Short, kShortIdleMs);
        return true;
    }

    const bool blatant = State::blatant.load(kRelaxed);
    const int32_t cps = blatant ? 0 : State::cps.load(kRelaxed);
    const ClickTiming t = timer.NextClick(blatant, cps);
    // The end may have come while the pass read the keys and looked for the window, which can take
    // long (classes and process maps read on a loaded machine), and its wait for the pass may be
    // over: a press now could be left without its release. From here on the pass is one click.
    if (!g_Running.load(kRelaxed)) return false;
    Platform::PostMouseMessage(game, Platform::kButtonDownMessage, Platform::kLeftButtonFlag, 0);
    Platform::SleepMs(t.pressMs);
    Platform::PostMouseMessage(game, Platform::kButtonUpMessage, 0, 0);
    Platform::SleepMs(t.releaseMs);
    return true;
}

void ClickerThread() {
    ClickTimer timer(Platform::RandomSeed());
    bool hotkeyWasDown = false;
    RunStart runStart = RunStart::NotYet;
    while (ClickerPass(timer, hotkeyWasDown, runStart)) {
    }
    g_clickerEnded.store(true, std::memory_order_release);
}

bool WaitForClickerThread(int ms) {
    for (int waited = 0; waited < ms && !g_clickerEnded.load(std::memory_order_acquire); ++waited)
        Platform::SleepMs(1);
    return g_clickerEnded.load(std::memory_order_acquire);
}
