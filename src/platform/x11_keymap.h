// Windows virtual-key codes on X11: the keys behind each code and the buttons behind the mouse codes.
#pragma once

#include <X11/Xlib.h>

namespace X11Keymap {

// Up to two keys per virtual-key code: a generic modifier code is down when either hand's key is.
using KeyCodes = KeyCode[256][2];

// Fills codes from the display's current keyboard mapping; 0 where a code has no key.
void Map(Display* display, KeyCodes& codes);

// The X button behind a mouse code (left 1, right 3, middle 2, side 8 and 9), else 0.
int ButtonOf(int vk);

}  // namespace X11Keymap
