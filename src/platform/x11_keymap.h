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

// The name of a key whose symbol (under the active layout) is sym, in UTF-8, as Windows names
// keys: the character it types, in upper case where its script has case (A, Ü, Ф, É); Windows'
// word for the common keys that type none ("Shift", "Ctrl", "Space", "Enter"...); the keypad's as
// "Num" and its character; else X's name of the symbol (F1, dead_acute). Writes at most cap bytes.
void KeyName(KeySym sym, char* buf, int cap);

}  // namespace X11Keymap
