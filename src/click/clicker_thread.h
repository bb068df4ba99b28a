// The click thread: polls the hotkey, and while clicking is armed, the left button is held and
// the game window is in the foreground, posts press and release messages to it.
#pragma once

#include "click/click_timer.h"

// The idles, where the platform has no events to wait for instead (platform.h's IdleWait).
constexpr int kShortIdleMs = 2;    // disarmed, button up or capture under way; the run restarts
constexpr int kLongIdleMs = 100;   // no game window, or it is in the background
constexpr const char* kGameWindowClasses[] = {"LWJGL", "GLFW30"};  // in the order tried

// The thread's entry: seeds its timer and runs passes until g_Running is cleared.
void ClickerThread();

// The longest a pass takes once it has seen the end not come for the last time, right before its
// press: a pause click's whole cycle (or a long idle), and the sleeps' lateness.
constexpr int kLongestPassMs = 250;

// Once g_Running is cleared: waits up to ms for the click thread to finish the pass it is in, so
// that a press it posted has its release before the process ends. True once it has returned.
bool WaitForClickerThread(int ms);

// Where the button's press was, for the run of clicks it begins: the run begins with its first
// click, and only if the pointer is then over the game window (the user pressed the game, not
// another window that the window system has yet to bring in front). It ends with a short idle.
enum class RunStart { NotYet, OnTheGame, Elsewhere };

// One pass. Returns false when g_Running is clear, at its start or right before its press, having
// posted nothing.
bool ClickerPass(ClickTimer& timer, bool& hotkeyWasDown, RunStart& runStart);
