#include "panel/widgets.h"

#include <cstdio>

#include "click/state.h"
#include "imgui.h"
#include "imgui_internal.h"

void BindableToggle(const char* label, std::atomic<bool>* v) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();

    if (ImGui::InvisibleButton(label, ImVec2(234.0f, 16.0f))) InvertFlag(*v);

    // Read after the button, so the knob stands at its new end on the frame of the press.
    const bool on = v->load(kRelaxed);
    draw->AddRectFilled(p, ImVec2(p.x + 34.0f, p.y + 16.0f), 0xff373737, 8.0f);
    const float knobX = on ? p.x + 5.6f + 2.0f + 18.8f : p.x + 5.6f + 2.0f;
    draw->AddCircleFilled(ImVec2(knobX, p.y + 8.0f), 5.6f, on ? 0xffffffff : 0xff6e6e6e, 0);
    draw->AddText(ImVec2(p.x + 34.0f + 10.0f, p.y - 1.0f), 0xffe6e6e6, label);
}

bool CustomCheckbox(const char* label, std::atomic<bool>* v) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;

    const ImGuiID id = window->GetID(label);
    const ImVec2 p = window->DC.CursorPos;
    const float labelWidth = ImGui::CalcTextSize(label, nullptr, true, -1.0f).x;
    const ImRect bb(p, ImVec2(p.x + 13.0f + 9.0f + labelWidth, p.y + 13.0f));
    ImGui::ItemSize(bb.GetSize(), 0.0f);
    if (!ImGui::ItemAdd(bb, id)) return false;

    bool hovered, held;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    if (pressed) {
        InvertFlag(*v);
        ImGui::MarkItemEdited(id);
    }

    ImDrawList* draw = window->DrawList;
    draw->AddRectFilled(p, ImVec2(p.x + 13.0f, p.y + 13.0f), 0xff202020, 0.0f, 0);
    if (v->load(kRelaxed))
        draw->AddRectFilled(ImVec2(p.x + 3.0f, p.y + 3.0f), ImVec2(p.x + 13.0f - 3.0f, p.y + 13.0f - 3.0f),
                            0xffb4b4b4, 0.0f, 0);
    // The whole label, "##" and all: only the hit area stops there.
    draw->AddText(ImVec2(p.x + 13.0f + 9.0f, p.y - 1.0f), 0xffc8c8c8, label);
    return pressed;
}

bool CustomSlider(const char* label, std::atomic<int32_t>* v, int v_min, int v_max, float width) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;

    const ImGuiID id = window->GetID(label);
    const ImVec2 p = window->DC.CursorPos;
    const bool usable = v_min < v_max && width > 35.0f;
    const ImRect bb(p, ImVec2(p.x + (width > 0.0f ? width : 0.0f), p.y + 16.0f));
    ImGui::ItemSize(bb.GetSize(), 0.0f);
    if (!ImGui::ItemAdd(bb, id) || !usable) return false;

    bool hovered, held;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held);
    // Differences in 64 bits: the range may span all of int.
    const int64_t span = int64_t{v_max} - v_min;
    if (held || pressed) {
        float t = (ImGui::GetIO().MousePos.x - p.x) / (width - 30.0f);
        if (!(t > 0.0f)) t = 0.0f;  // also an undefined position
        else if (t > 1.0f) t = 1.0f;
        int64_t value = v_min + static_cast<int64_t>(t * static_cast<float>(span));
        if (value > v_max) value = v_max;  // float rounding of a very wide span
        v->store(static_cast<int32_t>(value), kRelaxed);
        ImGui::MarkItemEdited(id);
    }

    const int32_t value = v->load(kRelaxed);
    ImDrawList* draw = window->DrawList;
    const float y = p.y + 8.0f;
    const float drawn = width - 35.0f;
    draw->AddLine(ImVec2(p.x, y), ImVec2(p.x + drawn, y), 0xff323232, 2.0f);
    const float knobX = p.x + drawn * static_cast<float>(int64_t{value} - v_min) / static_cast<float>(span);
    draw->AddLine(ImVec2(p.x, y), ImVec2(knobX, y), 0xffffffff, 2.0f);
    draw->AddCircleFilled(ImVec2(knobX, y), 5.5f, 0xffffffff, 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    draw->AddText(ImVec2(p.x + width - 20.0f, p.y), 0xffe6e6e6, buf);
    return pressed || held;
}
