// A Dear ImGui context with no backend: the font atlas is built, input goes in through ImGuiIO,
// and whole frames run; tests read the settings and the draw lists afterwards.
#pragma once

#include <functional>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

class HeadlessUi {
public:
    explicit HeadlessUi(float width = 420.0f, float height = 200.0f);
    ~HeadlessUi();
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // One frame: NewFrame, body, Render. The default body is a plain window at the origin.
    void Frame(const std::function<void()>& body);

    // A few frames without input: a window's keyboard navigation settles in its first frames and
    // would swallow a click made then.
    void Settle(const std::function<void()>& body) {
        for (int i = 0; i < 3; ++i) Frame(body);
    }

    void MouseMove(float x, float y) { ImGui::GetIO().AddMousePosEvent(x, y); }
    void MouseButton(bool down) { ImGui::GetIO().AddMouseButtonEvent(ImGuiMouseButton_Left, down); }

    // Press at (x, y) in one frame, release at (rx, ry) in the next; returns after the release frame.
    void Click(const std::function<void()>& body, float x, float y, float rx, float ry);
    void Click(const std::function<void()>& body, float x, float y) { Click(body, x, y, x, y); }

    // The draw list of the named window after the last frame.
    const ImDrawList* DrawList(const char* window = "Main") const;

private:
    ImGuiContext* context;
};

// Vertices of one exact colour in a draw list, and their bounding box.
std::vector<ImDrawVert> VerticesOfColour(const ImDrawList* list, ImU32 colour);
ImRect BoundsOf(const std::vector<ImDrawVert>& vertices);
