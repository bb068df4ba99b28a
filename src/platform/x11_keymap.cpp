#include "platform/x11_keymap.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <xkbcommon/xkbcommon.h>

#include <bitset>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

struct KeyMapping {
    int vk;
    KeySym syms[2];
};

constexpr KeyMapping kKeyMappings[] = {
    {0x03, {XK_Cancel}}, {0x08, {XK_BackSpace}}, {0x09, {XK_Tab}}, {0x0C, {XK_Clear}},
    {0x0D, {XK_Return, XK_KP_Enter}}, {0x10, {XK_Shift_L, XK_Shift_R}},
    {0x11, {XK_Control_L, XK_Control_R}}, {0x12, {XK_Alt_L, XK_Alt_R}}, {0x13, {XK_Pause}},
    {0x14, {XK_Caps_Lock}}, {0x1B, {XK_Escape}}, {0x20, {XK_space}}, {0x21, {XK_Prior}},
    {0x22, {XK_Next}}, {0x23, {XK_End}}, {0x24, {XK_Home}}, {0x25, {XK_Left}}, {0x26, {XK_Up}},
    {0x27, {XK_Right}}, {0x28, {XK_Down}}, {0x29, {XK_Select}}, {0x2A, {XK_Print}},
    {0x2B, {XK_Execute}}, {0x2C, {XK_Print}}, {0x2D, {XK_Insert}}, {0x2E, {XK_Delete}},
    {0x2F, {XK_Help}}, {0x5B, {XK_Super_L}}, {0x5C, {XK_Super_R}}, {0x5D, {XK_Menu}},
    {0x6A, {XK_KP_Multiply}}, {0x6B, {XK_KP_Add}}, {0x6C, {XK_KP_Separator}},
    {0x6D, {XK_KP_Subtract}}, {0x6E, {XK_KP_Decimal}}, {0x6F, {XK_KP_Divide}},
    {0x90, {XK_Num_Lock}}, {0x91, {XK_Scroll_Lock}}, {0xA0, {XK_Shift_L}}, {0xA1, {XK_Shift_R}},
    {0xA2, {XK_Control_L}}, {0xA3, {XK_Control_R}}, {0xA4, {XK_Alt_L}}, {0xA5, {XK_Alt_R}},
    {0xA6, {XF86XK_Back}}, {0xA7, {XF86XK_Forward}}, {0xA8, {XF86XK_Refresh}},
    {0xA9, {XF86XK_Stop}}, {0xAA, {XF86XK_Search}}, {0xAB, {XF86XK_Favorites}},
    {0xAC, {XF86XK_HomePage}}, {0xAD, {XF86XK_AudioMute}}, {0xAE, {XF86XK_AudioLowerVolume}},
    {0xAF, {XF86XK_AudioRaiseVolume}}, {0xB0, {XF86XK_AudioNext}}, {0xB1, {XF86XK_AudioPrev}},
    {0xB2, {XF86XK_AudioStop}}, {0xB3, {XF86XK_AudioPlay}}, {0xB4, {XF86XK_Mail}},
    {0xB5, {XF86XK_AudioMedia}}, {0xB6, {XF86XK_Launch0}}, {0xB7, {XF86XK_Launch1}},
    {0xBA, {XK_semicolon}}, {0xBB, {XK_equal}}, {0xBC, {XK_comma}}, {0xBD, {XK_minus}},
    {0xBE, {XK_period}}, {0xBF, {XK_slash}}, {0xC0, {XK_grave}}, {0xDB, {XK_bracketleft}},
    {0xDC, {XK_backslash}}, {0xDD, {XK_bracketright}}, {0xDE, {XK_apostrophe}},
    {0xE2, {XK_less}},
};

// Where each letter, digit and punctuation key stands on a US keyboard, by XKB's names of key
// positions (AC01 is the key A is on there).
struct Position {
    int vk;
    char name[5];
};

constexpr Position kUsPositions[] = {
    {'A', "AC01"}, {'B', "AB05"}, {'C', "AB03"}, {'D', "AC03"}, {'E', "AD03"}, {'F', "AC04"}, {'G', "AC05"},
    {'H', "AC06"}, {'I', "AD08"}, {'J', "AC07"}, {'K', "AC08"}, {'L', "AC09"}, {'M', "AB07"}, {'N', "AB06"},
    {'O', "AD09"}, {'P', "AD10"}, {'Q', "AD01"}, {'R', "AD04"}, {'S', "AC02"}, {'T', "AD05"}, {'U', "AD07"},
    {'V', "AB04"}, {'W', "AD02"}, {'X', "AB02"}, {'Y', "AD06"}, {'Z', "AB01"},
    {'1', "AE01"}, {'2', "AE02"}, {'3', "AE03"}, {'4', "AE04"}, {'5', "AE05"}, {'6', "AE06"}, {'7', "AE07"},
    {'8', "AE08"}, {'9', "AE09"}, {'0', "AE10"},
    {0xBA, "AC10"}, {0xBB, "AE12"}, {0xBC, "AB08"}, {0xBD, "AE11"}, {0xBE, "AB09"}, {0xBF, "AB10"},
    {0xC0, "TLDE"}, {0xDB, "AD11"}, {0xDC, "BKSL"}, {0xDD, "AD12"}, {0xDE, "AC11"}, {0xE2, "LSGT"},
};

KeySym PrimaryKeySym(int vk) {
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    return NoSymbol;
}

}  // namespace

namespace X11Keymap {

void Map(Display* display, KeyCodes& codes) {
    for (auto& slots : codes) slots[0] = slots[1] = 0;
    XkbDescPtr xkb = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!xkb) return;
    XkbGetNames(display, XkbKeyNamesMask, xkb);

    // The codes each symbol stands for.
    std::multimap<KeySym, int> codesOf;
    for (int vk = 0; vk < 256; ++vk)
        if (KeySym sym = PrimaryKeySym(vk)) codesOf.emplace(sym, vk);
    for (const KeyMapping& m : kKeyMappings)
        for (KeySym sym : m.syms)
            if (sym != NoSymbol) codesOf.emplace(sym, m.vk);

    auto put = [&](int vk, int code) {
        KeyCode* slots = codes[vk];
        if (slots[0] == 0) slots[0] = static_cast<KeyCode>(code);
        else if (slots[0] != code && slots[1] == 0) slots[1] = static_cast<KeyCode>(code);
    };
    const int first = xkb->min_key_code, last = xkb->max_key_code;
    // A key's symbol at a level, in any of its groups, that stands for codes: those codes are the
    // key's. True where there was one.
    auto claim = [&](int code, int level, bool onlyFree) {
        bool any = false;
        for (int group = 0; group < XkbKeyNumGroups(xkb, code); ++group) {
            if (level >= XkbKeyGroupWidth(xkb, code, group)) continue;
            const KeySym sym = XkbKeySymEntry(xkb, code, level, group);
            for (auto [it, end] = codesOf.equal_range(sym); it != end; ++it) {
                if (!onlyFree || codes[it->second][0] == 0) put(it->second, code);
                any = true;
            }
        }
        return any;
    };
    // First what the keys type unshifted; the keys that type no such symbol (a Russian, Greek or
    // Hebrew letter, a German Ü) then the code of the key at their place on a US keyboard, as
    // Windows gives the keys of such layouts the codes of their places; last, the codes still
    // without a key from the keys' shifted symbols (the keypad's digits).
    std::bitset<256> named;
    for (int code = first; code <= last; ++code) named[code] = claim(code, 0, false);
    if (xkb->names && xkb->names->keys) {
        for (int code = first; code <= last; ++code) {
            if (named[code]) continue;
            for (const Position& p : kUsPositions)
                if (std::strncmp(xkb->names->keys[code].name, p.name, XkbKeyNameLength) == 0) put(p.vk, code);
        }
    }
    for (int code = first; code <= last; ++code) claim(code, 1, true);
    XkbFreeKeyboard(xkb, 0, True);
}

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
        const xkb_keysym_t shown = keypad ? static_cast<xkb_keysym_t>(sym) : xkb_keysym_to_upper(static_cast<xkb_keysym_t>(sym));
        if (xkb_keysym_to_utf8(shown, utf8, sizeof utf8) > 1) {
            std::snprintf(buf, static_cast<size_t>(cap), "%s%s", keypad ? "Num " : "", utf8);
            return;
        }
    }
    if (const char* x = XKeysymToString(sym)) std::snprintf(buf, static_cast<size_t>(cap), "%s", x);
}

int ButtonOf(int vk) {
    switch (vk) {
        case 0x01: return 1;
        case 0x02: return 3;
        case 0x04: return 2;
        case 0x05: return 8;
        case 0x06: return 9;
        default: return 0;
    }
}

}  // namespace X11Keymap
