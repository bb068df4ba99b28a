// Windows virtual-key codes on X11: the keys behind each code under the active group of the
// keyboard layout, the symbol each code is named by, and the buttons behind the mouse codes.
#pragma once

#include <X11/Xlib.h>

namespace X11Keymap {

// Up to four keys per code: a generic modifier code is down when any of its keys is (Alt: the
// left Alt key and AltGr, which a layout may also put on a key of no keyboard).
constexpr int kKeysPerCode = 4;

struct Keymap {
    KeyCode keys[256][kKeysPerCode];  // 0 where a slot has no key
    KeySym names[256];                // what the first key types, which names the code
};

// The codes of the display's current keyboard mapping in the given group (0 for the first), as
// Windows maps the keys of the layout that is active. Each key of the main block that types
// something (letters, digits and punctuation: TLDE, AE01 to AE13, AD01 to AD12, AC01 to AC11, AB01
// to AB11, BKSL, LSGT) gets a code no other key has: the code of the Latin letter, digit or
// punctuation symbol it types unshifted; else the code of its place on a US keyboard; where that
// is another key's, the next free code of Windows' OEM range, in a fixed order of the places. The
// other keys take the codes of the symbols they type (Shift, F1, the keypad's digits...).
void Map(Display* display, int group, Keymap& keymap);

// The locked group of the keyboard: the layout the user switched to.
int ActiveGroup(Display* display);

// The X button behind a mouse code (left 1, right 3, middle 2, side 8 and 9), else 0.
int ButtonOf(int vk);

// The name of a key whose symbol (under the active layout) is sym, in UTF-8, as Windows names
// keys: the character it types, in upper case where its script has case (A, Ü, Ф, É); Windows'
// word for the common keys that type none ("Shift", "Ctrl", "Space", "Enter"...); the keypad's as
// "Num" and its character; else X's name of the symbol (F1, dead_acute). Writes at most cap bytes.
void KeyName(KeySym sym, char* buf, int cap);

}  // namespace X11Keymap
