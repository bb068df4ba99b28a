#include "panel/keybind_button.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "click/state.h"
#include "platform/fake_platform.h"
#include "platform/virtual_keys.h"
#include "support/headless_ui.h"

namespace {

constexpr ImU32 kCapture = 0xFF00C8FF;
constexpr ImU32 kIdle = 0xFF505050;

// The panel's window with only the hotkey button at (355, 65).
void ButtonAlone() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("Main", nullptr, 47);
    KeybindButton(355, 65);
    ImGui::End();
    ImGui::PopStyleVar();
}

// What the caption shows: its colour and how many glyphs it has (spaces draw none).
struct Caption {
    ImU32 colour;
    size_t glyphs;
};

size_t Glyphs(const char* text) {
    size_t n = 0;
    for (; *text; ++text) n += *text != ' ';
    return n;
}

Caption Shown(const HeadlessUi& ui) {
    for (ImU32 colour : {kCapture, kIdle}) {
        const auto v = VerticesOfColour(ui.DrawList(), colour);
        if (!v.empty()) {
            EXPECT_NEAR(BoundsOf(v).Min.x, 355, 3.0f) << "the caption starts at x (glyph bearing aside)";
            return {colour, v.size() / 4};
        }
    }
    return {0, 0};
}

void ExpectShown(const HeadlessUi& ui, ImU32 colour, const char* text, const char* when) {
    const Caption c = Shown(ui);
    EXPECT_EQ(c.colour, colour) << when;
    EXPECT_EQ(c.glyphs, Glyphs(text)) << when << ": expected \"" << text << "\"";
}

class KeybindButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakePlatform::Reset();
        FakePlatform::SetKeyName('K', "K");
        FakePlatform::SetKeyName(0x10, "Shift");
        State::bindKey = 0;
        State::isBinding = false;
        ui.Settle(ButtonAlone);
    }

    void ClickButton() { ui.Click(ButtonAlone, 360, 70); }
    void StartCapture() {
        ClickButton();
        ASSERT_TRUE(State::isBinding.load());
        ui.Frame(ButtonAlone);
    }

    HeadlessUi ui;
};

}  // namespace

TEST(GetKeyName, FixedNamesPlatformNamesAndFallback) {
    FakePlatform::Reset();
    FakePlatform::SetKeyName('A', "A");
    FakePlatform::SetKeyName(0x70, "F1");
    FakePlatform::SetKeyName(0x20, "A name far longer than fifteen");
    struct Case {
        int vk;
        const char* name;
    };
    const Case cases[] = {
        {0, "none"}, {Vk::MButton, "M3"}, {Vk::XButton1, "M4"}, {Vk::XButton2, "M5"},
        {'A', "A"}, {0x70, "F1"}, {0x20, "A name far long"},  // cut to 15
        {200, "Key 200"}, {-1, "Key -1"}, {INT_MIN, "Key -2147483648"}, {INT_MAX, "Key 2147483647"},
    };
    for (const Case& c : cases) {
        const char* got = GetKeyName(c.vk);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.name) << c.vk;
        EXPECT_LE(std::strlen(got), 15u);
    }
    // A built name lives in one static buffer, overwritten by the next call.
    const char* first = GetKeyName(200);
    const char* second = GetKeyName(201);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Key 201");
}

TEST_F(KeybindButtonTest, IdleShowsTheNameInGrey) {
    ExpectShown(ui, kIdle, "none", "nothing bound");
    State::bindKey = 'K';
    ui.Frame(ButtonAlone);
    ExpectShown(ui, kIdle, "K", "K bound");
}

TEST_F(KeybindButtonTest, CaptionBeforeTheClickColourAfterIt) {
    State::bindKey = 'K';
    ui.Frame(ButtonAlone);
    ClickButton();
    EXPECT_TRUE(State::isBinding.load());
    ExpectShown(ui, kCapture, "K", "the click frame: old caption, new colour");
    ui.Frame(ButtonAlone);
    ExpectShown(ui, kCapture, "[...]", "capturing");

    ClickButton();  // a second click cancels
    EXPECT_FALSE(State::isBinding.load());
    EXPECT_EQ(State::bindKey.load(), 'K');
    ExpectShown(ui, kIdle, "[...]", "the cancelling frame");
    ui.Frame(ButtonAlone);
    ExpectShown(ui, kIdle, "K", "after cancelling");
}

TEST_F(KeybindButtonTest, CaptureEndsOnTheLowestCodeDown) {
    struct Case {
        const char* what;
        std::vector<int> down;
        int bound;  // -1: capture goes on
        bool capturing;
    };
    const Case cases[] = {
        {"a key", {'K'}, 'K', false},
        {"lowest code wins", {'Z', 'K'}, 'K', false},
        {"generic Shift before the left-hand code", {0xA0, 0x10}, 0x10, false},
        {"middle button", {Vk::MButton}, Vk::MButton, false},
        {"first side button", {Vk::XButton1}, Vk::XButton1, false},
        {"second side button", {Vk::XButton2}, Vk::XButton2, false},
        {"Escape keeps the binding", {Vk::Escape}, 'Q', false},
        {"Delete clears it", {Vk::Delete}, 0, false},
        {"Escape with a lower code binds that code", {Vk::Escape, 0x10}, 0x10, false},
        {"Delete with a lower code binds that code", {Vk::Delete, 0x20}, 0x20, false},
        {"left and right buttons are never bound", {Vk::LButton, Vk::RButton}, 'Q', true},
        {"255 is never polled", {255}, 'Q', true},
        {"nothing down", {}, 'Q', true},
    };
    for (const Case& c : cases) {
        FakePlatform::Reset();
        State::bindKey = 'Q';
        State::isBinding = false;
        StartCapture();
        for (int vk : c.down) FakePlatform::SetKeyDown(vk, true);
        ui.Frame(ButtonAlone);
        EXPECT_EQ(State::bindKey.load(), c.bound) << c.what;
        EXPECT_EQ(State::isBinding.load(), c.capturing) << c.what;
        for (const auto& e : FakePlatform::Calls(FakePlatform::Call::KeyQuery)) {
            ASSERT_GE(e.key, 3) << c.what;
            ASSERT_LE(e.key, 254) << c.what;
        }
    }
}

TEST_F(KeybindButtonTest, KeyEndingCaptureShowsTheNewNameFromTheNextFrame) {
    FakePlatform::SetKeyName('K', "K");
    StartCapture();
    FakePlatform::SetKeyDown('K', true);
    ui.Frame(ButtonAlone);
    EXPECT_EQ(State::bindKey.load(), 'K');
    ExpectShown(ui, kCapture, "[...]", "the frame that captures");
    ui.Frame(ButtonAlone);
    ExpectShown(ui, kIdle, "K", "the next frame");
}

TEST_F(KeybindButtonTest, KeyAlreadyHeldIsCapturedInTheClickFrame) {
    FakePlatform::SetKeyDown('K', true);
    ClickButton();
    EXPECT_EQ(State::bindKey.load(), 'K');
    EXPECT_FALSE(State::isBinding.load());
}

TEST_F(KeybindButtonTest, ClickElsewhereDuringCaptureChangesNothing) {
    StartCapture();
    // The left button down elsewhere: code 1 is below the scan.
    FakePlatform::SetKeyDown(Vk::LButton, true);
    ui.Click(ButtonAlone, 100, 150);
    FakePlatform::SetKeyDown(Vk::LButton, false);
    ui.Frame(ButtonAlone);
    EXPECT_TRUE(State::isBinding.load());
    EXPECT_EQ(State::bindKey.load(), 0);
}

TEST_F(KeybindButtonTest, HitAreaIsTheCaptionWidenedByTen) {
    ui.Frame(ButtonAlone);
    const float width = ImGui::CalcTextSize("none").x;
    struct Case {
        float x;
        bool starts;
    };
    const Case cases[] = {{356, true}, {355 + width + 9, true}, {355 + width + 11, false}, {354, false}};
    for (const Case& c : cases) {
        State::isBinding = false;
        ui.Frame(ButtonAlone);
        ui.Click(ButtonAlone, c.x, 70);
        EXPECT_EQ(State::isBinding.load(), c.starts) << "at " << c.x;
    }
}
