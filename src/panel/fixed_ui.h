#pragma once

// Builds the whole panel for this frame: one window over the host window's client area with
// every element at fixed coordinates. Call inside a Dear ImGui frame, outside any window.
void DrawFixedUI();
