// The panel's wait for its messages and for the click thread's wake-up, on every Windows the
// program runs on. Windows 8 added touch and pointer input to what a thread's queue can wait for
// (QS_TOUCH, QS_POINTER), and the SDK's QS_ALLINPUT holds both when the program is built for
// Windows 8 or later; Windows 7 refuses a wait that names either, at once and every time, and a
// loop that took that for a message would spin a core.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// MsgWaitForMultipleObjectsEx, or a stand-in for it.
using MsgWaitCall = DWORD(WINAPI*)(DWORD, const HANDLE*, DWORD, DWORD, DWORD);

// Every kind of message Windows 7 knows, and those that Windows 8 added.
constexpr DWORD kInputBeforeWindows8 = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_RAWINPUT | QS_POSTMESSAGE |
                                       QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE;
constexpr DWORD kInputSinceWindows8 = 0x0800 | 0x1000;  // QS_TOUCH, QS_POINTER

// The longest a failed wait holds the thread before the loop looks at its messages again.
constexpr DWORD kFailedWaitMs = 15;

struct MessageWait {
    MsgWaitCall call = MsgWaitForMultipleObjectsEx;
    DWORD kinds = kInputBeforeWindows8 | kInputSinceWindows8;  // narrowed once a system refuses them
};

enum class Woken { Message, Wake, TimedOut, Failed };

// Waits up to ms (INFINITE: with no bound) for a message or for wake to be set. A system that
// refuses the kinds of Windows 8 is asked again without them, and never with them after. A wait
// that fails even so is an error, not a message: the thread waits for the wake alone, up to ms and
// at most kFailedWaitMs, so that the loop looks at its queue again without spinning.
Woken WaitForMessageOrWake(MessageWait& wait, HANDLE wake, DWORD ms);
