// The host window's fixed shape, the same on every platform.
#pragma once

constexpr int kPanelWidth = 420;
constexpr int kPanelHeight = 200;
constexpr int kDragStripHeight = 40;  // client rows that drag the window
