// X requests that wait for a reply, per pass of the click thread, on the desktop as it is: armed,
// with a hotkey bound, first with the left button up (with the focus where the window manager put
// it, then None), then held (XTest, where the pointer is) over the game window. The first pass of
// each phase is shown apart: it takes in what changed (the window manager raises the window under
// a press, for one), and it waits a moment for that first.
// Prints figures. usage: pass_replies_bench IDLE_PASSES CLICK_PASSES
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "platform/platform.h"
#include "support/pass_now.h"
#include "support/x11_reply_counter.h"

namespace {

void SetLeftButton(bool down) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XTestFakeButtonEvent(d, 1, down, CurrentTime);
    XCloseDisplay(d);
}

// The focus None, as it is with no window manager once the window it was on goes away; or back on
// the window under the pointer.
void SetFocusNone(bool none) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XSetInputFocus(d, none ? None : PointerRoot, RevertToPointerRoot, CurrentTime);
    XCloseDisplay(d);
}

void Phase(const char* what, ClickTimer& timer, bool& hotkeyWasDown, RunStart& runStart, int passes) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The first passes take in the desktop (the layer reads a few classes a call), up to the first
    // that waits for no reply.
    int first = 0, firstPasses = 0;
    for (int replies = -1; replies != 0 && firstPasses < 200; ++firstPasses) {
        const int before = RepliesOnThisThread();
        PassNow(timer, hotkeyWasDown, runStart);  // not waiting in its idle: one pass after another
        replies = RepliesOnThisThread() - before;
        first += replies;
    }
    const int start = RepliesOnThisThread();
    for (int i = 0; i < passes; ++i) PassNow(timer, hotkeyWasDown, runStart);
    const int steady = RepliesOnThisThread() - start;
    std::printf("%s: %.2f replies waited for per pass over %d passes (%d in all); first %d passes: %d\n", what,
                passes ? static_cast<double>(steady) / passes : 0.0, passes, steady, firstPasses, first);
}

}  // namespace

int main(int argc, char** argv) {
    const int idlePasses = argc > 1 ? std::atoi(argv[1]) : 500;
    const int clickPasses = argc > 2 ? std::atoi(argv[2]) : 20;
    if (const char* error = Platform::Open()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    State::enabled = true;
    State::bindKey = 0x77;  // F8, up
    ClickTimer timer(Platform::RandomSeed());
    bool hotkeyWasDown = false;
    RunStart runStart = RunStart::NotYet;
    Phase("button up", timer, hotkeyWasDown, runStart, idlePasses);
    SetFocusNone(true);
    Phase("button up, the focus None", timer, hotkeyWasDown, runStart, idlePasses);
    SetFocusNone(false);
    SetLeftButton(true);
    Phase("clicking", timer, hotkeyWasDown, runStart, clickPasses);
    SetLeftButton(false);
    return 0;
}
