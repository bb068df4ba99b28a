#include "host/redraw.h"

#include "platform/platform.h"

#include "imgui.h"
#include "imgui_internal.h"

bool FrameDueNow(const RedrawState& r, bool seen) {
    const PanelSettings now = ReadPanelSettings();
    if (!seen) return now.isBinding;
    return FrameDue(r, now, ImGui::GetCurrentContext()->InputEventsQueue.Size > 0);
}

void WakeClickThreadOnChange(const PanelSettings& before) {
    if (!(ReadPanelSettings() == before)) Platform::WakeClickThread();
}
