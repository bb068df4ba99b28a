// The names of keys on X11, from the symbols they type under the active layout.
#include <X11/keysym.h>

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>

#include "platform/x11/x11_keymap.h"

namespace X11Keymap {

void KeyName(KeySym sym, char* buf, int cap) {
    if (!buf || cap <= 0) return;
    buf[0] = '\0';
    struct Word {
        KeySym sym;
        const char* word;
    };
    static constexpr Word kWords[] = {
        {XK_space, "Space"}, {XK_Return, "Enter"}, {XK_KP_Enter, "Num Enter"}, {XK_BackSpace, "Backspace"},
        {XK_Tab, "Tab"}, {XK_ISO_Left_Tab, "Tab"}, {XK_Escape, "Esc"}, {XK_Delete, "Delete"},
        {XK_Insert, "Insert"}, {XK_Home, "Home"}, {XK_End, "End"}, {XK_Prior, "Page Up"},
        {XK_Next, "Page Down"}, {XK_Left, "Left"}, {XK_Right, "Right"}, {XK_Up, "Up"}, {XK_Down, "Down"},
        {XK_Shift_L, "Shift"}, {XK_Shift_R, "Right Shift"}, {XK_Control_L, "Ctrl"}, {XK_Control_R, "Right Ctrl"},
        {XK_Alt_L, "Alt"}, {XK_Alt_R, "Right Alt"}, {XK_ISO_Level3_Shift, "Alt Gr"}, {XK_Caps_Lock, "Caps Lock"},
        {XK_Num_Lock, "Num Lock"}, {XK_Scroll_Lock, "Scroll Lock"}, {XK_Print, "Print Screen"},
        {XK_Pause, "Pause"}, {XK_Menu, "Application"}, {XK_Super_L, "Super"}, {XK_Super_R, "Right Super"},
    };
    for (const Word& w : kWords) {
        if (w.sym != sym) continue;
        std::snprintf(buf, static_cast<size_t>(cap), "%s", w.word);
        return;
    }
    // A character: the keypad's with "Num" before it, as Windows says; the others in upper case.
    const bool keypad = sym >= XK_KP_Space && sym <= XK_KP_9;
    const uint32_t character = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
    const bool printable = character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0);
    if (printable) {
        char utf8[8];
        const auto typed = static_cast<xkb_keysym_t>(sym);
        // The upper case where it is a character: some have none that a keysym holds (xkbcommon
        // gives ß's capital as no keysym), and the key is then named by the character it types.
        const xkb_keysym_t upper = keypad ? typed : xkb_keysym_to_upper(typed);
        if (xkb_keysym_to_utf8(upper, utf8, sizeof utf8) > 1 || xkb_keysym_to_utf8(typed, utf8, sizeof utf8) > 1) {
            std::snprintf(buf, static_cast<size_t>(cap), "%s%s", keypad ? "Num " : "", utf8);
            return;
        }
    }
    if (const char* x = XKeysymToString(sym)) std::snprintf(buf, static_cast<size_t>(cap), "%s", x);
}

}  // namespace X11Keymap
