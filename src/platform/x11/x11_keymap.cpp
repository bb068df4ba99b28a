#include "platform/x11/x11_keymap.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <bitset>
#include <cstring>
#include <vector>

namespace {

// The codes of the symbols that the keys outside the main block type.
struct KeyMapping {
    int vk;
    KeySym syms[3];
};

constexpr KeyMapping kKeyMappings[] = {
    {0x03, {XK_Cancel}}, {0x08, {XK_BackSpace}}, {0x09, {XK_Tab}}, {0x0C, {XK_Clear}},
    {0x0D, {XK_Return, XK_KP_Enter}}, {0x10, {XK_Shift_L, XK_Shift_R}},
    {0x11, {XK_Control_L, XK_Control_R}}, {0x12, {XK_Alt_L, XK_Alt_R, XK_ISO_Level3_Shift}}, {0x13, {XK_Pause}},
    {0x14, {XK_Caps_Lock}}, {0x1B, {XK_Escape}}, {0x20, {XK_space}}, {0x21, {XK_Prior}},
    {0x22, {XK_Next}}, {0x23, {XK_End}}, {0x24, {XK_Home}}, {0x25, {XK_Left}}, {0x26, {XK_Up}},
    {0x27, {XK_Right}}, {0x28, {XK_Down}}, {0x29, {XK_Select}}, {0x2A, {XK_Print}},
    {0x2B, {XK_Execute}}, {0x2C, {XK_Print}}, {0x2D, {XK_Insert}}, {0x2E, {XK_Delete}},
    {0x2F, {XK_Help}}, {0x5B, {XK_Super_L}}, {0x5C, {XK_Super_R}}, {0x5D, {XK_Menu}},
    {0x6A, {XK_KP_Multiply}}, {0x6B, {XK_KP_Add}}, {0x6C, {XK_KP_Separator}},
    {0x6D, {XK_KP_Subtract}}, {0x6E, {XK_KP_Decimal}}, {0x6F, {XK_KP_Divide}},
    {0x90, {XK_Num_Lock}}, {0x91, {XK_Scroll_Lock}}, {0xA0, {XK_Shift_L}}, {0xA1, {XK_Shift_R}},
    {0xA2, {XK_Control_L}}, {0xA3, {XK_Control_R}}, {0xA4, {XK_Alt_L}}, {0xA5, {XK_Alt_R, XK_ISO_Level3_Shift}},
    {0xA6, {XF86XK_Back}}, {0xA7, {XF86XK_Forward}}, {0xA8, {XF86XK_Refresh}},
    {0xA9, {XF86XK_Stop}}, {0xAA, {XF86XK_Search}}, {0xAB, {XF86XK_Favorites}},
    {0xAC, {XF86XK_HomePage}}, {0xAD, {XF86XK_AudioMute}}, {0xAE, {XF86XK_AudioLowerVolume}},
    {0xAF, {XF86XK_AudioRaiseVolume}}, {0xB0, {XF86XK_AudioNext}}, {0xB1, {XF86XK_AudioPrev}},
    {0xB2, {XF86XK_AudioStop}}, {0xB3, {XF86XK_AudioPlay}}, {0xB4, {XF86XK_Mail}},
    {0xB5, {XF86XK_AudioMedia}}, {0xB6, {XF86XK_Launch0}}, {0xB7, {XF86XK_Launch1}},
};

// The keys outside the main block whose symbols have codes of a pattern: the keypad's digits and
// the function keys.
int PatternCode(KeySym sym) {
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return 0x60 + static_cast<int>(sym - XK_KP_0);
    if (sym >= XK_F1 && sym <= XK_F24) return 0x70 + static_cast<int>(sym - XK_F1);
    return 0;
}

// The code of a Latin letter, digit or punctuation symbol; 0 for any other.
int LatinCode(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return 'A' + static_cast<int>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z) return 'A' + static_cast<int>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9) return '0' + static_cast<int>(sym - XK_0);
    switch (sym) {
        case XK_semicolon: return 0xBA;
        case XK_equal: return 0xBB;
        case XK_comma: return 0xBC;
        case XK_minus: return 0xBD;
        case XK_period: return 0xBE;
        case XK_slash: return 0xBF;
        case XK_grave: return 0xC0;
        case XK_bracketleft: return 0xDB;
        case XK_backslash: return 0xDC;
        case XK_bracketright: return 0xDD;
        case XK_apostrophe: return 0xDE;
        case XK_less: return 0xE2;
        default: return 0;
    }
}

// The keys of the main block, in the fixed order in which they take codes, by XKB's names of key
// places, with the code each place has on a US keyboard (0: not on one).
struct Place {
    char name[5];
    int usCode;
};

constexpr Place kMainBlock[] = {
    {"TLDE", 0xC0}, {"AE01", '1'}, {"AE02", '2'}, {"AE03", '3'}, {"AE04", '4'}, {"AE05", '5'}, {"AE06", '6'},
    {"AE07", '7'}, {"AE08", '8'}, {"AE09", '9'}, {"AE10", '0'}, {"AE11", 0xBD}, {"AE12", 0xBB},
    {"AD01", 'Q'}, {"AD02", 'W'}, {"AD03", 'E'}, {"AD04", 'R'}, {"AD05", 'T'}, {"AD06", 'Y'}, {"AD07", 'U'},
    {"AD08", 'I'}, {"AD09", 'O'}, {"AD10", 'P'}, {"AD11", 0xDB}, {"AD12", 0xDD},
    {"AC01", 'A'}, {"AC02", 'S'}, {"AC03", 'D'}, {"AC04", 'F'}, {"AC05", 'G'}, {"AC06", 'H'}, {"AC07", 'J'},
    {"AC08", 'K'}, {"AC09", 'L'}, {"AC10", 0xBA}, {"AC11", 0xDE},
    {"AB01", 'Z'}, {"AB02", 'X'}, {"AB03", 'C'}, {"AB04", 'V'}, {"AB05", 'B'}, {"AB06", 'N'}, {"AB07", 'M'},
    {"AB08", 0xBC}, {"AB09", 0xBE}, {"AB10", 0xBF},
    {"BKSL", 0xDC}, {"LSGT", 0xE2}, {"AE13", 0}, {"AB11", 0},
};

// Windows' OEM codes that no key of a US keyboard has, in the order they are given out.
constexpr int kFreeCodes[] = {0xDF, 0xE1, 0xE3, 0xE4, 0xE6, 0xE9, 0xEA, 0xEB, 0xEC,
                              0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5};

// The group of a key that the keyboard's group stands for: a key with fewer groups wraps,
// clamps or redirects it, as the key says. -1 for a key with none.
int KeyGroup(XkbDescPtr xkb, int key, int group) {
    const int count = XkbKeyNumGroups(xkb, key);
    if (count == 0) return -1;
    if (group < count) return group;
    const unsigned char info = XkbKeyGroupInfo(xkb, key);
    switch (XkbOutOfRangeGroupAction(info)) {
        case XkbRedirectIntoRange: {
            const int to = XkbOutOfRangeGroupNumber(info);
            return to < count ? to : 0;
        }
        case XkbClampIntoRange:
            return count - 1;
        default:
            return group % count;
    }
}

// The keys of the main block that type something, with their places, in the places' order.
struct MainKey {
    int key;
    const Place* place;
    KeySym typed;  // the symbol at level 1
};

}  // namespace

namespace X11Keymap {

void Map(Display* display, int group, Keymap& keymap) {
    std::memset(&keymap, 0, sizeof keymap);
    XkbDescPtr xkb = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!xkb) return;
    XkbGetNames(display, XkbKeyNamesMask, xkb);
    const int first = xkb->min_key_code, last = xkb->max_key_code;
    auto symbol = [&](int key, int level) -> KeySym {
        const int g = KeyGroup(xkb, key, group);
        if (g < 0 || level >= XkbKeyGroupWidth(xkb, key, g)) return NoSymbol;
        return XkbKeySymEntry(xkb, key, level, g);
    };
    // Adds a key to a code's keys; a code whose slots are all taken keeps the keys it has.
    auto put = [&](int vk, int key) {
        for (KeyCode& slot : keymap.keys[vk]) {
            if (slot == key) return;
            if (slot == 0) {
                slot = static_cast<KeyCode>(key);
                if (keymap.names[vk] == NoSymbol) keymap.names[vk] = symbol(key, 0);
                return;
            }
        }
    };

    // The main block: each key that types something, its code by the first rule that gives it one
    // no other key has. A rule is applied to every key before the next: a key that types "-" takes
    // its code before a key that is only at the minus key's place on a US keyboard.
    std::vector<MainKey> main;
    std::bitset<256> inMain;
    if (xkb->names && xkb->names->keys) {
        for (const Place& place : kMainBlock) {
            for (int key = first; key <= last; ++key) {
                if (std::strncmp(xkb->names->keys[key].name, place.name, XkbKeyNameLength) != 0) continue;
                inMain[key] = true;
                if (const KeySym typed = symbol(key, 0)) main.push_back({key, &place, typed});
                break;
            }
        }
    }
    using Rule = int (*)(const MainKey&, const std::bitset<256>&);
    const Rule rules[] = {
        [](const MainKey& k, const std::bitset<256>&) { return LatinCode(k.typed); },  // what it types
        [](const MainKey& k, const std::bitset<256>&) { return k.place->usCode; },     // its US place
        [](const MainKey&, const std::bitset<256>& taken) {                            // a free code
            for (int vk : kFreeCodes)
                if (!taken[vk]) return vk;
            return 0;
        },
    };
    std::bitset<256> taken;  // the main block's codes, each one key's
    std::vector<int> codeOf(main.size(), 0);
    for (Rule rule : rules) {
        for (size_t i = 0; i < main.size(); ++i) {
            if (codeOf[i]) continue;
            const int vk = rule(main[i], taken);
            if (vk == 0 || taken[vk]) continue;
            codeOf[i] = vk;
            taken[vk] = true;
            put(vk, main[i].key);
        }
    }

    // The other keys: the codes of what they type unshifted; then the codes still without a key,
    // from what they type shifted (the keypad's digits, which it types with Num Lock on).
    auto claim = [&](int key, int level) {
        const KeySym sym = symbol(key, level);
        if (sym == NoSymbol) return;
        auto give = [&](int vk) {
            if (vk && !taken[vk] && (level == 0 || keymap.keys[vk][0] == 0)) put(vk, key);
        };
        give(PatternCode(sym));
        for (const KeyMapping& m : kKeyMappings)
            for (KeySym s : m.syms)
                if (s == sym) give(m.vk);
    };
    for (int level : {0, 1})
        for (int key = first; key <= last; ++key)
            if (!inMain[key]) claim(key, level);

    // The keypad's keys are named by their digits, whether or not Num Lock is on (KP_End is Num 1).
    for (int vk = 0x60; vk <= 0x6E; ++vk) {
        const int key = keymap.keys[vk][0];
        const KeySym shifted = key ? symbol(key, 1) : NoSymbol;
        if ((shifted >= XK_KP_0 && shifted <= XK_KP_9) || shifted == XK_KP_Decimal || shifted == XK_KP_Separator)
            keymap.names[vk] = shifted;
    }
    XkbFreeKeyboard(xkb, 0, True);
}

int ActiveGroup(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return 0;
    return state.locked_group;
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
