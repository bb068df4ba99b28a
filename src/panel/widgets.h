// The panel's hand-drawn widgets, in Dear ImGui's manner: a label, a pointer to the value they
// edit, one item per call, fixed colours and offsets. The value is a shared setting, so every
// read and write is one relaxed atomic operation and every flip one atomic inversion.
#pragma once

#include <atomic>
#include <cstdint>

// A 34 x 16 pill switch with a sliding knob and the label to its right; the whole 234 x 16 strip
// is the hit area. Always draws, also when the window skips items.
void BindableToggle(const char* label, std::atomic<bool>* v);

// A flat 13 x 13 box with the label after it. True on the frame on which it flips *v.
bool CustomCheckbox(const char* label, std::atomic<bool>* v);

// A thin horizontal slider for an integer in [v_min, v_max], width pixels wide, with the value
// printed at its right end. True on every frame on which it is held or pressed. Where v_min is
// not below v_max or width not above 35, the item is laid out and nothing else happens.
bool CustomSlider(const char* label, std::atomic<int32_t>* v, int v_min, int v_max, float width);
