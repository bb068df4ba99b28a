// The thin layer over the operating system. Key and button codes are Windows virtual-key codes
// on every platform; any int may be passed, and a code outside 0..255 is never down and has no
// name. One implementation per window system (Win32, X11) and a fake for tests.
#pragma once

#include <cstdint>

namespace Platform {

using Window = std::uintptr_t;  // 0: no window

// Windows mouse messages and their parameters, which the other window systems translate.
constexpr unsigned kButtonDownMessage = 0x0201;  // WM_LBUTTONDOWN
constexpr unsigned kButtonUpMessage = 0x0202;    // WM_LBUTTONUP
constexpr std::uintptr_t kLeftButtonFlag = 0x0001;  // MK_LBUTTON

// Opens what the layer needs on the calling thread. Returns null, or a message for the user
// when the window system cannot be reached.
const char* Open();

// Takes in what the window system has sent the layer since the last call, without waiting. The
// panel's loop calls it at every wake-up, so that nothing piles up while the click thread asks the
// layer nothing (disarmed with no hotkey). Nothing to do where the layer keeps no connection.
void TakeInEvents();

// The system-wide down state of a key or mouse button at the moment of the call.
bool IsKeyDown(int vk);

// A top-level window whose class is className, or 0.
Window FindTopLevelWindow(const char* className);

// The window that has the user's focus, or 0.
Window ForegroundWindow();

// Queues a mouse message for the window and returns without waiting. A window that has gone
// away in the meantime is ignored.
void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Sleeps ms whole milliseconds, measured from the call; an interruption does not cut it short.
void SleepMs(int ms);

// One 32-bit seed from the system's non-deterministic source.
uint32_t RandomSeed();

// Writes the name of the key under the active layout into buf (capacity cap, zero-terminated), in
// UTF-8 and in the layout's own letters, cut to 15 characters and to what fits, never inside a
// character (platform/key_name.h); returns the bytes written, 0 when the key has no name.
int KeyNameText(int vk, char* buf, int cap);

}  // namespace Platform
