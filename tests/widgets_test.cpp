#include "panel/widgets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/headless_ui.h"

namespace {

// A window like the panel's: at the origin, no padding, the widget at the cursor (35, y).
std::function<void()> InWindow(float y, const std::function<void()>& widget) {
    return [=] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetMainViewport()->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("Main", nullptr, 47);
        ImGui::SetCursorPos(ImVec2(35, y));
        widget();
        ImGui::End();
        ImGui::PopStyleVar();
    };
}

ImVec2 Centre(const ImRect& r) { return r.GetCenter(); }

#define EXPECT_VEC2(v, ex, ey)   \
    do {                         \
        EXPECT_EQ((v).x, (ex));  \
        EXPECT_EQ((v).y, (ey));  \
    } while (0)

}  // namespace

TEST(BindableToggle, FlipsOnAReleaseInsideItsStrip) {
    struct Case {
        const char* what;
        float px, py, rx, ry;
        bool flips;
    };
    // The strip is 234 x 16 at (35, 65): x 35..269, y 65..81.
    const Case cases[] = {
        {"on the track", 45, 70, 45, 70, true},
        {"on the label", 100, 72, 100, 72, true},
        {"past the short label", 265, 78, 265, 78, true},
        {"pressed inside, released elsewhere inside", 40, 66, 260, 80, true},
        {"right of the strip", 271, 70, 271, 70, false},
        {"below the strip", 45, 82, 45, 82, false},
        {"pressed inside, released outside", 45, 70, 45, 90, false},
        {"pressed outside, released inside", 45, 90, 45, 70, false},
    };
    for (const Case& c : cases) {
        HeadlessUi ui;
        std::atomic<bool> v{false};
        const auto body = InWindow(65, [&] { BindableToggle("Enable", &v); });
        ui.Settle(body);
        ui.Click(body, c.px, c.py, c.rx, c.ry);
        ui.Frame(body);
        EXPECT_EQ(v.load(), c.flips) << c.what;
    }
}

TEST(BindableToggle, KnobStandsAtItsNewEndInTheFrameOfTheRelease) {
    HeadlessUi ui;
    std::atomic<bool> v{false};
    const auto body = InWindow(65, [&] { BindableToggle("Enable", &v); });
    ui.Settle(body);
    const ImVec2 off = Centre(BoundsOf(VerticesOfColour(ui.DrawList(), 0xff6e6e6e)));
    EXPECT_NEAR(off.x, 35 + 7.6f, 0.6f);
    EXPECT_NEAR(off.y, 65 + 8.0f, 0.6f);

    ui.Click(body, 45, 70);  // the last frame run is the release
    EXPECT_TRUE(v.load());
    EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xff6e6e6e).empty());
    const ImVec2 on = Centre(BoundsOf(VerticesOfColour(ui.DrawList(), 0xffffffff)));
    EXPECT_NEAR(on.x, 35 + 26.4f, 0.6f);
    EXPECT_NEAR(on.y, 65 + 8.0f, 0.6f);
    // Track and label keep their colours in both states.
    const ImRect track = BoundsOf(VerticesOfColour(ui.DrawList(), 0xff373737));
    EXPECT_NEAR(track.Min.x, 35, 1.0f);
    EXPECT_NEAR(track.Max.x, 35 + 34, 1.0f);
    EXPECT_FALSE(VerticesOfColour(ui.DrawList(), 0xffe6e6e6).empty());
}

TEST(BindableToggle, DrawsEvenWhenTheWindowSkipsItems) {
    HeadlessUi ui;
    std::atomic<bool> v{true};
    ui.Frame(InWindow(65, [&] {
        ImGui::GetCurrentWindow()->SkipItems = true;
        BindableToggle("Enable", &v);
        ImGui::GetCurrentWindow()->SkipItems = false;
        ImGui::Dummy(ImVec2(0, 0));  // an item after the cursor move, as Dear ImGui asks
    }));
    EXPECT_FALSE(VerticesOfColour(ui.DrawList(), 0xff373737).empty());
    EXPECT_FALSE(VerticesOfColour(ui.DrawList(), 0xffffffff).empty());
    EXPECT_FALSE(VerticesOfColour(ui.DrawList(), 0xffe6e6e6).empty());
}

TEST(CustomCheckbox, HitAreaFollowsTheLabelUpToHashes) {
    struct Case {
        const char* label;
        float x;  // offset from the box's left edge, at mid-height, past the width of "Blatant"
        bool flips;
    };
    const Case cases[] = {
        {"", 21 - 1000, true},  // 22 x 13 with an empty label
        {"", 23 - 1000, false},
        {"Blatant##hidden", 22 - 1, true},
        {"Blatant##hidden", 22 + 2, false},  // over the drawn "##hidden"
        {"Blatant Mode", 22 + 2, true},
    };
    for (const Case& c : cases) {
        HeadlessUi ui;
        std::atomic<bool> v{false};
        bool returned = false;
        const auto body = InWindow(140, [&] { returned = CustomCheckbox(c.label, &v); });
        ui.Settle(body);
        // Offsets below -500 are from the box alone, the others from the end of "Blatant".
        const float x = c.x < -500 ? c.x + 1000 : c.x + ImGui::CalcTextSize("Blatant").x;
        ui.Click(body, 35 + x, 146);
        EXPECT_EQ(v.load(), c.flips) << c.label << " at " << c.x;
        EXPECT_EQ(returned, c.flips) << "true in the frame of the flip";
    }
}

TEST(CustomCheckbox, DrawsTheWholeLabelAndTheMarkWhenSet) {
    HeadlessUi ui;
    std::atomic<bool> v{false};
    bool edited = false;
    const auto body = InWindow(140, [&] {
        CustomCheckbox("Blatant##hidden", &v);
        edited = ImGui::IsItemEdited();
    });
    ui.Settle(body);
    const ImRect label = BoundsOf(VerticesOfColour(ui.DrawList(), 0xffc8c8c8));
    EXPECT_GT(label.Max.x, 35 + 22 + ImGui::CalcTextSize("Blatant##hidden", nullptr, true).x + 10);
    EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xffb4b4b4).empty());
    const ImRect box = BoundsOf(VerticesOfColour(ui.DrawList(), 0xff202020));
    EXPECT_VEC2(box.Min, 35, 140);
    EXPECT_VEC2(box.Max, 48, 153);

    ui.Click(body, 40, 145);
    EXPECT_TRUE(v.load());
    EXPECT_TRUE(edited) << "marked edited in the frame of the flip";
    const ImRect mark = BoundsOf(VerticesOfColour(ui.DrawList(), 0xffb4b4b4));
    EXPECT_VEC2(mark.Min, 38, 143);
    EXPECT_VEC2(mark.Max, 45, 150);
}

TEST(CustomCheckbox, SkippedOrClippedDrawsNothing) {
    HeadlessUi ui;
    std::atomic<bool> v{true};
    bool returned = true;
    float cursorAfter = 0;
    ui.Frame(InWindow(140, [&] {
        ImGui::GetCurrentWindow()->SkipItems = true;
        returned = CustomCheckbox("Blatant Mode", &v);
        ImGui::GetCurrentWindow()->SkipItems = false;
        ImGui::Dummy(ImVec2(0, 0));
    }));
    EXPECT_FALSE(returned);
    EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xff202020).empty());

    returned = true;
    ui.Frame(InWindow(400, [&] {  // below the 200-pixel window: clipped
        returned = CustomCheckbox("Blatant Mode", &v);
        cursorAfter = ImGui::GetCursorPosY();
    }));
    EXPECT_FALSE(returned);
    EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xff202020).empty());
    EXPECT_GT(cursorAfter, 400) << "laid out all the same";
}

TEST(CustomSlider, ValueAtMouseOffsets) {
    struct Case {
        float dx;  // mouse x from the slider's left edge
        int value;
    };
    // 1..20 over a 320-pixel mapping span: 19 bands of 16.84 pixels.
    // Dear ImGui floors the mouse position to whole pixels.
    const Case cases[] = {{-50, 1}, {0, 1}, {16, 1}, {17, 2}, {160, 10}, {168, 10}, {169, 11},
                          {319, 19}, {320, 20}, {349, 20}};
    for (const Case& c : cases) {
        HeadlessUi ui;
        std::atomic<int32_t> v{13};
        const auto body = InWindow(100, [&] { CustomSlider("##cps", &v, 1, 20, 350); });
        ui.Settle(body);
        // Press on the item, then move with the button held: the value follows x only.
        ui.MouseMove(40, 105);
        ui.MouseButton(true);
        ui.Frame(body);
        ui.MouseMove(35 + c.dx, 180);
        ui.Frame(body);
        EXPECT_EQ(v.load(), c.value) << "at " << c.dx;
    }
}

TEST(CustomSlider, DragReleaseAndReturnValue) {
    HeadlessUi ui;
    std::atomic<int32_t> v{13};
    bool returned = false;
    const auto body = InWindow(100, [&] { returned = CustomSlider("##cps", &v, 1, 20, 350); });
    ui.Settle(body);
    EXPECT_FALSE(returned);

    ui.MouseMove(35 + 160, 108);
    ui.MouseButton(true);
    ui.Frame(body);
    EXPECT_TRUE(returned);
    EXPECT_EQ(v.load(), 10) << "the first frame of the hold writes";
    ui.Frame(body);  // held, unmoved: still true, value unchanged
    EXPECT_TRUE(returned);
    EXPECT_EQ(v.load(), 10);

    ui.MouseMove(35 + 500, 40);  // past the right end, off the item
    ui.Frame(body);
    EXPECT_EQ(v.load(), 20);
    ui.MouseMove(35 + 100, 40);
    ui.Frame(body);
    EXPECT_EQ(v.load(), 6);  // 100 / 320 * 19 = 5.9

    ui.MouseMove(35 + 300, 40);  // released off the item: keeps what the last held frame wrote
    ui.MouseButton(false);
    ui.Frame(body);
    EXPECT_FALSE(returned);
    EXPECT_EQ(v.load(), 6);

    ui.MouseMove(35 + 100, 105);  // a press and release over the item writes on both frames
    ui.MouseButton(true);
    ui.Frame(body);
    ui.MouseMove(35 + 200, 105);
    ui.MouseButton(false);
    ui.Frame(body);
    EXPECT_TRUE(returned);
    EXPECT_EQ(v.load(), 12);  // 200 / 320 * 19 = 11.9
}

TEST(CustomSlider, KnobAndTrackGeometry) {
    struct Case {
        int value;
        float knobDx;
    };
    const Case cases[] = {{1, 0}, {20, 315}, {10, 315.0f * 9 / 19}, {25, 315.0f * 24 / 19}, {-5, -315.0f * 6 / 19}};
    for (const Case& c : cases) {
        HeadlessUi ui;
        std::atomic<int32_t> v{c.value};
        ui.Frame(InWindow(100, [&] { CustomSlider("##cps", &v, 1, 20, 350); }));
        const ImRect track = BoundsOf(VerticesOfColour(ui.DrawList(), 0xff323232));
        EXPECT_NEAR(track.Min.x, 35, 1.5f);
        EXPECT_NEAR(track.Max.x, 35 + 315, 1.5f);
        EXPECT_NEAR(track.GetCenter().y, 108, 0.5f);
        // The knob is the widest white shape; its centre is the value's position, unclamped.
        const auto white = VerticesOfColour(ui.DrawList(), 0xffffffff);
        std::vector<ImDrawVert> knob;
        for (const auto& vtx : white)
            if (std::fabs(vtx.pos.y - 108) > 3) knob.push_back(vtx);  // off the 2-pixel line and its fringe
        EXPECT_NEAR(BoundsOf(knob).GetCenter().x, 35 + c.knobDx, 0.6f) << c.value;
        const ImRect text = BoundsOf(VerticesOfColour(ui.DrawList(), 0xffe6e6e6));
        EXPECT_GE(text.Min.x, 35 + 330 - 0.5f);
        EXPECT_LT(text.Min.x, 35 + 330 + 3);
    }
}

TEST(CustomSlider, ArgumentsOutsideItsContract) {
    struct Case {
        int vmin, vmax;
        float width;
    };
    const Case cases[] = {{5, 5, 350}, {20, 1, 350}, {1, 20, 35}, {1, 20, 0}, {1, 20, NAN}};
    for (const Case& c : cases) {
        HeadlessUi ui;
        std::atomic<int32_t> v{7};
        bool returned = true;
        float cursorAfter = 0;
        const auto body = InWindow(100, [&] {
            returned = CustomSlider("##cps", &v, c.vmin, c.vmax, c.width);
            cursorAfter = ImGui::GetCursorPosY();
        });
        ui.Click(body, 40, 105);
        EXPECT_FALSE(returned);
        EXPECT_EQ(v.load(), 7);
        EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xff323232).empty());
        EXPECT_TRUE(VerticesOfColour(ui.DrawList(), 0xffe6e6e6).empty());
        EXPECT_GE(cursorAfter, 116) << "laid out";
    }
}

TEST(CustomSlider, FullIntRangeStaysInRange) {
    HeadlessUi ui;
    std::atomic<int32_t> v{0};
    const auto body = InWindow(100, [&] { CustomSlider("##wide", &v, INT32_MIN, INT32_MAX, 350); });
    ui.Settle(body);
    ui.MouseMove(40, 105);
    ui.MouseButton(true);
    ui.Frame(body);
    ui.MouseMove(35 + 500, 105);
    ui.Frame(body);
    EXPECT_EQ(v.load(), INT32_MAX);
    ui.MouseMove(0, 105);
    ui.Frame(body);
    EXPECT_EQ(v.load(), INT32_MIN);
}
