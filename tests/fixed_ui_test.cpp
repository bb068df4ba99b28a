#include "panel/fixed_ui.h"

#include <gtest/gtest.h>

#include "click/state.h"
#include "support/fresh_settings.h"
#include "platform/fake_platform.h"
#include "support/headless_ui.h"

namespace {

std::vector<ImDrawVert> In(const std::vector<ImDrawVert>& vertices, const ImRect& region) {
    std::vector<ImDrawVert> out;
    for (const auto& v : vertices)
        if (region.Contains(v.pos)) out.push_back(v);
    return out;
}

class FixedUiTest : public ::testing::TestWithParam<ImVec2> {
protected:
    void SetUp() override {
        FakePlatform::Reset();
        ResetSettings();
        ui = std::make_unique<HeadlessUi>(GetParam().x, GetParam().y);
        ui->Settle(DrawFixedUI);
    }
    float W() const { return GetParam().x; }
    float H() const { return GetParam().y; }
    const ImDrawList* List() const { return ui->DrawList(); }

    std::unique_ptr<HeadlessUi> ui;
};

}  // namespace

TEST_P(FixedUiTest, PanelRectangleAndTitle) {
    const ImRect fill = BoundsOf(VerticesOfColour(List(), 0xFF191919));
    EXPECT_EQ(fill.Min.x, 15);
    EXPECT_EQ(fill.Min.y, 15);
    EXPECT_EQ(fill.Max.x, W() - 15);
    EXPECT_EQ(fill.Max.y, H() - 15);
    // A 1-pixel line drawn anti-aliased from the font texture reaches a pixel beyond its edges, and
    // its corners come from an approximate reciprocal square root whose last bits vary with the
    // processor: the outline's vertices lie within a pixel and a half of the panel's edges.
    const ImRect outline = BoundsOf(VerticesOfColour(List(), 0xFF232323));
    EXPECT_NEAR(outline.Min.x, 15, 1.5f);
    EXPECT_NEAR(outline.Max.x, W() - 15, 1.5f);
    EXPECT_NEAR(outline.Max.y, H() - 15, 1.5f);

    // The title: from (35, 30), 18 pixels tall whatever the current font's size.
    const ImRect title = BoundsOf(VerticesOfColour(List(), 0xFFF0F0F0));
    EXPECT_NEAR(title.Min.x, 35, 3.0f);
    EXPECT_GE(title.Min.y, 30);
    EXPECT_LE(title.Max.y, 30 + 18 + 0.5f);
    EXPECT_GT(title.GetHeight(), 10) << "drawn larger than the 13-pixel default font";
}

TEST_P(FixedUiTest, WidgetsAtTheirFixedPlaces) {
    // Switch track at (35, 65), slider track from (35, 108) across w - 70 - 35, check box at (35, 140).
    const ImRect track = BoundsOf(VerticesOfColour(List(), 0xff373737));
    EXPECT_NEAR(track.Min.x, 35, 1.0f);
    EXPECT_NEAR(track.Min.y, 65, 1.0f);
    const ImRect slider = BoundsOf(VerticesOfColour(List(), 0xff323232));
    EXPECT_NEAR(slider.Min.x, 35, 1.5f);
    EXPECT_NEAR(slider.Max.x, 35 + W() - 70 - 35, 1.5f);
    EXPECT_NEAR(slider.GetCenter().y, 108, 0.5f);
    const ImRect box = BoundsOf(VerticesOfColour(List(), 0xff202020));
    EXPECT_EQ(box.Min.x, 35);
    EXPECT_EQ(box.Min.y, 140);
    // Hotkey caption at (355, 65), status line at (35, 170): both grey 80.
    const auto grey = VerticesOfColour(List(), 0xFF505050);
    EXPECT_NEAR(BoundsOf(In(grey, ImRect(340, 60, 420, 85))).Min.x, 355, 3.0f);
    EXPECT_NEAR(BoundsOf(In(grey, ImRect(0, 165, 300, 190))).Min.x, 35, 3.0f);
}

TEST_P(FixedUiTest, CreditLineEndsTenPixelsInsideThePanel) {
    const ImRect madeBy = BoundsOf(VerticesOfColour(List(), 0xFF646464));
    const ImRect name = BoundsOf(VerticesOfColour(List(), 0xFF0000B4));
    EXPECT_NEAR(name.Max.x, W() - 25, 3.0f);
    EXPECT_LT(madeBy.Max.x, name.Min.x);
    const float t1 = ImGui::CalcTextSize("Made by ").x;
    const float t2 = ImGui::CalcTextSize("Quorrin").x;
    EXPECT_NEAR(madeBy.Min.x, W() - 25 - t1 - t2, 3.0f);
    // Both words on the line whose top is h - 35: their glyphs inside that line's box (a glyph's
    // quad may reach a pixel or two past it), which ends above the panel's bottom outline at h - 15.
    const float lineHeight = ImGui::CalcTextSize("Made by ").y;
    for (const ImRect& word : {madeBy, name}) {
        EXPECT_GE(word.Min.y, H() - 35);
        EXPECT_LE(word.Min.y, H() - 35 + lineHeight / 2);
        EXPECT_LE(word.Max.y, H() - 35 + lineHeight + 2);
        EXPECT_LT(word.Max.y, H() - 15) << "over the panel's bottom outline";
    }
}

TEST_P(FixedUiTest, ControlsEditTheSettings) {
    ui->Click(DrawFixedUI, 40, 70);  // the switch
    EXPECT_TRUE(State::enabled.load());
    ui->Click(DrawFixedUI, 35 + (W() - 100) / 2, 108);  // the slider's middle: 1 + 9
    EXPECT_EQ(State::cps.load(), 10);
    ui->Click(DrawFixedUI, 40, 145);  // the check box
    EXPECT_TRUE(State::blatant.load());
    ui->Click(DrawFixedUI, 360, 70);  // the hotkey button
    EXPECT_TRUE(State::isBinding.load());
}

TEST_P(FixedUiTest, StatusLineFlipsInTheFrameOfTheClick) {
    const ImRect statusRow(0, 165, 300, 190);
    EXPECT_FALSE(In(VerticesOfColour(List(), 0xFF505050), statusRow).empty());
    const size_t legitGlyphs = In(VerticesOfColour(List(), 0xFF505050), statusRow).size() / 4;
    EXPECT_EQ(legitGlyphs, std::string("Status:Legit(Gaussian)").size());

    ui->Click(DrawFixedUI, 40, 145);  // the last frame run is the release that ticks the box
    EXPECT_TRUE(State::blatant.load());
    EXPECT_TRUE(In(VerticesOfColour(List(), 0xFF505050), statusRow).empty());
    const auto red = In(VerticesOfColour(List(), 0xFF2828B4), statusRow);
    EXPECT_EQ(red.size() / 4, std::string("Status:Pressure/BurstLogic").size());
    EXPECT_NEAR(BoundsOf(red).Min.x, 35, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FixedUiTest, ::testing::Values(ImVec2(420, 200), ImVec2(560, 260)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.x)) + "x" +
                                    std::to_string(static_cast<int>(info.param.y));
                         });

TEST(FixedUi, WindowCoversTheViewportWithTheFixedBackground) {
    FakePlatform::Reset();
    HeadlessUi ui(420, 200);
    ui.Settle(DrawFixedUI);
    ImGuiWindow* main = ImGui::FindWindowByName("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Pos.x, 0);
    EXPECT_EQ(main->Pos.y, 0);
    EXPECT_EQ(main->Size.x, 420);
    EXPECT_EQ(main->Size.y, 200);
    EXPECT_EQ(main->Flags & 47, 47);
    const ImRect bg = BoundsOf(VerticesOfColour(ui.DrawList(), 0xFF0F0F0F));
    EXPECT_EQ(bg.Min.x, 0);
    EXPECT_EQ(bg.Max.x, 420);
    EXPECT_EQ(bg.Max.y, 200);
    EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
}
