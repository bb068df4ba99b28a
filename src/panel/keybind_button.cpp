#include "panel/keybind_button.h"

#include <cstdio>

#include "click/state.h"
#include "imgui.h"
#include "platform/key_name.h"
#include "platform/platform.h"
#include "platform/virtual_keys.h"

namespace {
constexpr ImU32 kCaptureColour = 0xFF00C8FF;
constexpr ImU32 kIdleColour = 0xFF505050;
}  // namespace

const char* GetKeyName(int vk) {
    // Up to 15 characters of UTF-8, in the layout's own letters.
    static char buf[kKeyNameBytes];
    switch (vk) {
        case 0: return "none";
        case Vk::MButton: return "M3";
        case Vk::XButton1: return "M4";
        case Vk::XButton2: return "M5";
    }
    if (Platform::KeyNameText(vk, buf, sizeof buf) != 0) return buf;
    std::snprintf(buf, sizeof buf, "Key %d", vk);
    return buf;
}

void KeybindButton(float x, float y) {
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The caption follows the state on entry and the colour the state after the click, so a
    // click shows for one frame with the old caption in the new colour.
    const char* caption = State::isBinding.load(kRelaxed) ? "[...]" : GetKeyName(State::bindKey.load(kRelaxed));
    const ImVec2 size = ImGui::CalcTextSize(caption, nullptr, false, -1.0f);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    if (ImGui::InvisibleButton("##bind", ImVec2(size.x + 10.0f, size.y))) InvertFlag(State::isBinding);

    const bool capturing = State::isBinding.load(kRelaxed);
    draw->AddText(ImVec2(x, y), capturing ? kCaptureColour : kIdleColour, caption);
    if (!capturing) return;

    // From 3 up: the left and right buttons never become the hotkey. The lowest code down wins.
    for (int vk = 3; vk <= 254; ++vk) {
        if (!Platform::IsKeyDown(vk)) continue;
        if (vk != Vk::Escape) State::bindKey.store(vk == Vk::Delete ? 0 : vk, kRelaxed);
        // The key is stored before capture is cleared. The click thread's loads are relaxed and
        // may see the two in either order: at worst it polls the previous key once, or skips a poll.
        State::isBinding.store(false, kRelaxed);
        return;
    }
}
