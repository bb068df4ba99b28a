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


// The system-wide down state of a key or mouse button at the moment of the call. The left and right
// buttons are the primary and secondary ones, as the user set them: for a left-handed user the left
// is the physical right button, as it is for the game.
bool IsKeyDown(int vk);

// The same for the hotkey, asked once a pass by the click thread. Where the window system tells of
// each press (X11), a press that began and ended since the last call for the same key reads as
// down once; on Windows it is IsKeyDown.
bool HotkeyDown(int vk);

// A top-level window whose class is className, or 0.
Window FindTopLevelWindow(const char* className);

// The window that has the user's focus, or 0.
Window ForegroundWindow();

// Whether the pointer is over the window: the top-level window under it is that window (its frame
// and title bar count as its own). Asked as a run of clicks begins, never while it goes on.
bool PointerIsOver(Window window);

// Queues a mouse message for the window and returns without waiting. A window that has gone
// away in the meantime is ignored.
void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Sleeps ms whole milliseconds, measured from the call; an interruption does not cut it short.
void SleepMs(int ms);

// The click thread's two idles: short (disarmed, the button up, a capture under way; the run
// starts again after it) and long (no game window, or it is behind). On Windows they sleep ms, 2
// and 100, since the system-wide key state sends nothing short of registering for raw input.
// Where the window system says when what an idle waits for changes (X11: the layer's events), an
// idle waits for that instead: something the next pass reads changing (the primary button or the
// hotkey going down or up, who holds the keyboard, the window in front, what a lookup finds),
// WakeClickThread, or a bound where a state changes with no event. What changes none of it (a
// title, a window moved, another key, the wheel) does not end it. Once it ends, the thread's next
// pass looks again.
enum class Idle { Short, Long };
void IdleWait(Idle idle, int ms);

// The panel changed a setting the click thread acts on (Enable, Blatant, the rate, the key, a
// capture begun or ended), or the program ends: an idle under way ends at once, and so does the
// next one where it comes first.
void WakeClickThread();

// The click thread changed what the panel shows (the hotkey flipped Enable): the panel's wait for
// its events ends. Safe in a signal handler.
void WakePanel();

// One 32-bit seed from the system's non-deterministic source.
uint32_t RandomSeed();

// Writes the name of the key under the active layout into buf (capacity cap, zero-terminated), in
// UTF-8 and in the layout's own letters, cut to 15 characters and to what fits, never inside a
// character (platform/key_name.h); returns the bytes written, 0 when the key has no name.
int KeyNameText(int vk, char* buf, int cap);

}  // namespace Platform
