#include "headless_ui.h"

#include <cfloat>

HeadlessUi::HeadlessUi(float width, float height) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(width, height);
    io.DeltaTime = 1.0f / 60.0f;
    // Textures are made and left unused: nothing draws them.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.Fonts->AddFontDefault();
}

HeadlessUi::~HeadlessUi() { ImGui::DestroyContext(context); }

void HeadlessUi::Frame(const std::function<void()>& body) {
    ImGui::SetCurrentContext(context);
    ImGui::NewFrame();
    body();
    ImGui::Render();
}

void HeadlessUi::Click(const std::function<void()>& body, float x, float y, float rx, float ry) {
    MouseMove(x, y);
    MouseButton(true);
    Frame(body);
    MouseMove(rx, ry);
    MouseButton(false);
    Frame(body);
}

const ImDrawList* HeadlessUi::DrawList(const char* window) const {
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    return w ? w->DrawList : nullptr;
}

std::vector<ImDrawVert> VerticesOfColour(const ImDrawList* list, ImU32 colour) {
    std::vector<ImDrawVert> out;
    if (!list) return out;
    for (const ImDrawVert& v : list->VtxBuffer)
        if (v.col == colour) out.push_back(v);
    return out;
}

ImRect BoundsOf(const std::vector<ImDrawVert>& vertices) {
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : vertices) r.Add(v.pos);
    return r;
}
