// Every key of the user's keyboard layout, bound as the hotkey and named in its own letters, under
// layouts set as users set them (setxkbmap) on the test's X server: Latin ones (us, fr, de, es)
// and ones without Latin letters (ru, gr, il), two-layout sets with either group active, and every
// layout that xkeyboard-config lists, each key of the main block with a code of its own.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "panel/keybind_button.h"
#include "platform/platform.h"
#include "platform/x11/x11_test_hooks.h"
#include "support/fresh_settings.h"
#include "support/pass_now.h"

namespace {

class Layouts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    static void TearDownTestSuite() {
        Use("us", 0);
        XCloseDisplay(display);
    }
    void SetUp() override {
        ResetSettings();
        X11Layer::Reopen(X11Layer::Mode::FollowEvents);
    }

    // The layout, as a user sets it, and the group that is active; false where setxkbmap refuses it.
    static bool TryUse(const std::string& layout, int group) {
        const std::string command = "setxkbmap -layout '" + layout + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return false;  // NOLINT(concurrency-mt-unsafe): one thread
        SwitchGroup(group);
        return true;
    }
    static void Use(const char* layout, int group) { ASSERT_TRUE(TryUse(layout, group)) << layout; }

    // The user's switch to another group of the layout, while the program runs.
    static void SwitchGroup(int group) {
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
        XSync(display, False);
        X11Layer::Sync();
    }

    // What the key types unshifted in the active group, as Xlib translates a press of it.
    static KeySym Typed(KeyCode key) {
        XkbStateRec state{};
        XkbGetState(display, XkbUseCoreKbd, &state);
        unsigned int mods = 0;
        KeySym sym = NoSymbol;
        XkbLookupKeySym(display, key, XkbBuildCoreState(0, state.locked_group), &mods, &sym);
        return sym;
    }

    // The key at a place of the keyboard, by XKB's name of it (AC01: where A is on a US keyboard).
    static KeyCode KeyAt(const char* place) {
        XkbDescPtr xkb = XkbGetMap(display, 0, XkbUseCoreKbd);
        XkbGetNames(display, XkbKeyNamesMask, xkb);
        KeyCode found = 0;
        for (int code = xkb->min_key_code; code <= xkb->max_key_code && !found; ++code)
            if (std::strncmp(xkb->names->keys[code].name, place, XkbKeyNameLength) == 0)
                found = static_cast<KeyCode>(code);
        XkbFreeKeyboard(xkb, 0, True);
        return found;
    }

    static void Press(KeyCode key, bool down) {
        XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
        XSync(display, False);
        X11Layer::Sync();
    }

    // As a capture does: the key held, the lowest code down from 3 up. 0 where none is.
    static int Capture(KeyCode key) {
        Press(key, true);
        int bound = 0;
        for (int vk = 3; vk <= 254 && !bound; ++vk)
            if (Platform::IsKeyDown(vk)) bound = vk;
        Press(key, false);
        return bound;
    }

    // The click thread's passes with vk as the hotkey: the key pressed once flips the switch.
    static bool Flips(KeyCode key, int vk) {
        State::bindKey = vk;
        State::enabled = false;
        ClickTimer timer(1);
        bool hotkeyWasDown = false;
        RunStart runStart = RunStart::NotYet;
        PassNow(timer, hotkeyWasDown, runStart);
        Press(key, true);
        PassNow(timer, hotkeyWasDown, runStart);
        const bool flipped = State::enabled.load();
        Press(key, false);
        PassNow(timer, hotkeyWasDown, runStart);
        State::bindKey = 0;
        return flipped && State::enabled.load();
    }

    static Display* display;
};

Display* Layouts::display = nullptr;

}  // namespace

TEST_F(Layouts, ALetterADigitAndAPunctuationKeyBindAndFlip) {
    struct Case {
        const char* layout;
        int group;
        const char* letter;  // the name of the key where A is on a US keyboard
    };
    const Case cases[] = {
        {"us", 0, "A"},      {"fr", 0, "Q"},      {"de", 0, "A"},           {"ru", 0, "\xD0\xA4"},
        {"gr", 0, "\xCE\x91"}, {"il", 0, "\xD7\xA9"}, {"us,ru", 0, "A"}, {"us,ru", 1, "\xD0\xA4"},
    };
    for (const Case& c : cases) {
        Use(c.layout, c.group);
        const std::string where = std::string(c.layout) + ", group " + std::to_string(c.group + 1);
        struct Key {
            const char* place;
            const char* what;
        };
        for (const Key& k : {Key{"AC01", "a letter"}, Key{"AE01", "a digit"}, Key{"AB08", "a punctuation key"}}) {
            const KeyCode key = KeyAt(k.place);
            ASSERT_NE(key, 0) << k.place;
            const int vk = Capture(key);
            EXPECT_NE(vk, 0) << where << ": " << k.what << " is seen by a capture";
            if (vk == 0) continue;
            EXPECT_TRUE(Flips(key, vk)) << where << ": " << k.what << " flips the switch";
            if (std::strcmp(k.place, "AC01") == 0) {
                EXPECT_STREQ(GetKeyName(vk), c.letter) << where << ": the letter's name";
            }
        }
    }
}

TEST_F(Layouts, KeysAreNamedInTheLayoutsOwnLetters) {
    struct Case {
        const char* layout;
        int group;
        const char* place;
        const char* name;
    };
    const Case cases[] = {
        {"de", 0, "AD11", "\xC3\x9C"},  // Ü
        {"de", 0, "AE11", "\xC3\x9F"},  // ß, apart from the minus key
        {"de", 0, "AB10", "-"},
        {"ru", 0, "AC01", "\xD0\xA4"},  // Ф
        {"ru", 0, "AB09", "\xD0\xAE"},  // Ю, apart from the period key
        {"ru", 0, "AB10", "."},
        {"fr", 0, "AE02", "\xC3\x89"},  // É
        {"fr", 0, "AC11", "\xC3\x99"},  // Ù, apart from the apostrophe key
        {"fr", 0, "AE04", "'"},
        {"es", 0, "AC10", "\xC3\x91"},  // Ñ
        {"gr", 0, "AD03", "\xCE\x95"},  // Ε
        {"us,de", 0, "AB01", "Z"},
        {"us,de", 1, "AB01", "Y"},
        {"us,de", 0, "AD06", "Y"},
        {"us,de", 1, "AD06", "Z"},
        {"us,de", 1, "AD11", "\xC3\x9C"},
        {"us,de", 0, "AD11", "["},
        {"us", 0, "SPCE", "Space"},
        {"us", 0, "LFSH", "Shift"},
        {"us", 0, "RTSH", "Shift"},  // the generic code comes first, as on Windows
        {"de", 0, "LCTL", "Ctrl"},
        {"us", 0, "RTRN", "Enter"},
        {"us", 0, "ESC", "Esc"},
        {"us", 0, "FK01", "F1"},
    };
    for (const Case& c : cases) {
        Use(c.layout, c.group);
        const KeyCode key = KeyAt(c.place);
        ASSERT_NE(key, 0) << c.place;
        const int vk = Capture(key);
        ASSERT_NE(vk, 0) << c.layout << " " << c.place;
        EXPECT_STREQ(GetKeyName(vk), c.name) << c.layout << ", group " << c.group + 1 << ", " << c.place
                                              << ", code " << vk;
    }
    EXPECT_STREQ(GetKeyName(0xA1), "Right Shift");
    EXPECT_STREQ(GetKeyName(0xA3), "Right Ctrl");
}

TEST_F(Layouts, AltGrIsTheRightAltAndAnAlt) {
    // As Windows gives AltGr VK_RMENU, and VK_MENU as Alt's generic code.
    Use("de", 0);
    const KeyCode altGr = KeyAt("RALT");
    ASSERT_NE(altGr, 0);
    EXPECT_EQ(Capture(altGr), 0x12) << "a capture sees it, as Alt";
    Press(altGr, true);
    EXPECT_TRUE(Platform::IsKeyDown(0xA5)) << "VK_RMENU";
    EXPECT_TRUE(Platform::IsKeyDown(0x12)) << "VK_MENU";
    EXPECT_FALSE(Platform::IsKeyDown(0xA4)) << "not the left Alt";
    Press(altGr, false);
    EXPECT_STREQ(GetKeyName(0xA5), "Alt Gr");
    EXPECT_TRUE(Flips(altGr, 0xA5)) << "bound, it flips the switch";
}

namespace {

// The layouts that xkeyboard-config lists, as setxkbmap takes them.
std::vector<std::string> ListedLayouts() {
    std::ifstream list("/usr/share/X11/xkb/rules/evdev.lst");
    std::vector<std::string> layouts;
    std::string line;
    bool inLayouts = false;
    while (std::getline(list, line)) {
        if (line.rfind("! ", 0) == 0) {
            inLayouts = line == "! layout";
            continue;
        }
        const size_t start = line.find_first_not_of(' ');
        if (!inLayouts || start == std::string::npos) continue;
        layouts.push_back(line.substr(start, line.find(' ', start) - start));
    }
    return layouts;
}

// The main block: letters, digits and punctuation, by XKB's names of the places.
const char* const kMainBlock[] = {
    "TLDE", "AE01", "AE02", "AE03", "AE04", "AE05", "AE06", "AE07", "AE08", "AE09", "AE10", "AE11", "AE12",
    "AD01", "AD02", "AD03", "AD04", "AD05", "AD06", "AD07", "AD08", "AD09", "AD10", "AD11", "AD12",
    "AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08", "AC09", "AC10", "AC11",
    "AB01", "AB02", "AB03", "AB04", "AB05", "AB06", "AB07", "AB08", "AB09", "AB10", "BKSL", "LSGT",
};

}  // namespace

TEST_F(Layouts, UnderEveryLayoutEachKeyOfTheMainBlockHasACodeOfItsOwn) {
    struct Set {
        std::string layout;
        int group;
    };
    std::vector<Set> sets;
    for (const std::string& layout : ListedLayouts()) sets.push_back({layout, 0});
    ASSERT_GT(sets.size(), 50u) << "xkeyboard-config's list of layouts";
    for (const char* pair : {"us,de", "us,fr", "us,ru"})
        for (int group : {0, 1}) sets.push_back({pair, group});
    int checked = 0;
    std::string refused;
    for (const Set& set : sets) {
        if (!TryUse(set.layout, set.group)) {
            refused += " " + set.layout;
            continue;
        }
        const std::string where = set.layout + ", group " + std::to_string(set.group + 1);
        // Each key that types something at level 1 is seen by a capture, with a code; every code
        // found reads as down while its own key is held, and no other.
        std::map<int, std::string> placeOf;
        std::vector<std::pair<KeyCode, int>> keys;
        for (const char* place : kMainBlock) {
            const KeyCode key = KeyAt(place);
            if (key == 0 || Typed(key) == NoSymbol) continue;
            const int vk = Capture(key);
            EXPECT_NE(vk, 0) << where << ": " << place << " has no code";
            if (vk == 0) continue;
            const auto [it, added] = placeOf.emplace(vk, place);
            EXPECT_TRUE(added) << where << ": " << place << " and " << it->second << " share the code " << vk;
            keys.emplace_back(key, vk);
        }
        for (const auto& [key, vk] : keys) {
            Press(key, true);
            for (const auto& [other, code] : keys) {
                if (code == vk) continue;
                EXPECT_FALSE(Platform::IsKeyDown(code))
                    << where << ": " << placeOf[vk] << " is behind " << code << ", " << placeOf[code] << "'s code";
            }
            Press(key, false);
        }
        ++checked;
    }
    std::printf("%d layouts and groups checked; refused by setxkbmap and skipped:%s\n", checked,
                refused.empty() ? " none" : refused.c_str());
    EXPECT_GT(checked, 50);
}

TEST_F(Layouts, ASwitchOfGroupWhileTheProgramRunsGivesTheNewGroupsCodes) {
    struct Case {
        const char* layout;
        const char* place;
        int before, after;  // the codes in the first group and in the second
        const char* name;   // and the key's name in the second
    };
    const Case cases[] = {
        {"us,de", "AB01", 'Z', 'Y', "Y"},
        {"us,de", "AD06", 'Y', 'Z', "Z"},
        {"us,fr", "AC01", 'A', 'Q', "Q"},
        {"us,fr", "AD01", 'Q', 'A', "A"},
        {"us,ru", "AC01", 'A', 'A', "\xD0\xA4"},  // Ф, at the place of A
    };
    for (const Case& c : cases) {
        Use(c.layout, 0);
        const KeyCode key = KeyAt(c.place);
        ASSERT_NE(key, 0) << c.place;
        EXPECT_EQ(Capture(key), c.before) << c.layout << " " << c.place << ", the first group";
        SwitchGroup(1);
        const int after = Capture(key);
        EXPECT_EQ(after, c.after) << c.layout << " " << c.place << ", switched to the second group";
        EXPECT_STREQ(GetKeyName(after), c.name) << c.layout << " " << c.place;
        SwitchGroup(0);
        EXPECT_EQ(Capture(key), c.before) << c.layout << " " << c.place << ", and back";
    }
}

TEST_F(Layouts, TheLayerStartsWithTheGroupThatIsActive) {
    // The program started while the user's second group is locked: its keys have their codes from
    // the start, not once something makes the layer map the keyboard again. The test's input device
    // is the keyboard's last one before the layer opens, so that its first press sends no notice of
    // a new keyboard, which would map it again.
    Use("us,de", 1);
    const KeyCode key = KeyAt("AD06");
    ASSERT_NE(key, 0);
    Press(KeyAt("LFSH"), true);
    Press(KeyAt("LFSH"), false);
    X11Layer::Reopen(X11Layer::Mode::FollowEvents);
    EXPECT_EQ(Capture(key), 'Z') << "us,de with the second group active as the layer opens: AD06 types z";
    EXPECT_STREQ(GetKeyName('Z'), "Z");
    SwitchGroup(0);
    EXPECT_EQ(Capture(key), 'Y') << "and the first group's code once the user switches";
}
