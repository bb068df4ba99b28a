// Every key of the user's keyboard layout, bound as the hotkey and named in its own letters, under
// layouts set as users set them (setxkbmap) on the test's X server: Latin ones (us, fr, de, es)
// and ones without Latin letters (ru, gr, il), and us,ru with either group active.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "panel/keybind_button.h"
#include "platform/platform.h"
#include "platform/x11_layer.h"
#include "support/fresh_settings.h"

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

    // The layout, as a user sets it, and the group that is active.
    static void Use(const char* layout, int group) {
        const std::string command = std::string("setxkbmap -layout '") + layout + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;  // NOLINT(concurrency-mt-unsafe): one thread
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(group));
        XSync(display, False);
        X11Layer::Sync();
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
        ClickerPass(timer, hotkeyWasDown);
        Press(key, true);
        ClickerPass(timer, hotkeyWasDown);
        const bool flipped = State::enabled.load();
        Press(key, false);
        ClickerPass(timer, hotkeyWasDown);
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
        const char* place;
        const char* name;
    };
    const Case cases[] = {
        {"de", "AD11", "\xC3\x9C"},  // Ü
        {"ru", "AC01", "\xD0\xA4"},  // Ф
        {"fr", "AE02", "\xC3\x89"},  // É
        {"es", "AC10", "\xC3\x91"},  // Ñ
        {"gr", "AD03", "\xCE\x95"},  // Ε
        {"us", "SPCE", "Space"},
        {"us", "LFSH", "Shift"},
        {"us", "RTSH", "Shift"},  // the generic code comes first, as on Windows
        {"de", "LCTL", "Ctrl"},
        {"us", "RTRN", "Enter"},
        {"us", "ESC", "Esc"},
        {"us", "FK01", "F1"},
    };
    for (const Case& c : cases) {
        Use(c.layout, 0);
        const KeyCode key = KeyAt(c.place);
        ASSERT_NE(key, 0) << c.place;
        const int vk = Capture(key);
        ASSERT_NE(vk, 0) << c.layout << " " << c.place;
        EXPECT_STREQ(GetKeyName(vk), c.name) << c.layout << " " << c.place << ", code " << vk;
    }
    EXPECT_STREQ(GetKeyName(0xA1), "Right Shift");
    EXPECT_STREQ(GetKeyName(0xA3), "Right Ctrl");
}
