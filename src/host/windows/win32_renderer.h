// The panel's renderer on Windows: the Direct3D 11 device, its swap chain and view on the window,
// and Dear ImGui's DirectX 11 backend on them, made and dropped as one.
#pragma once

#include "host/windows/win32_window.h"

// Makes the device (the hardware's first unless told not to, else WARP's first, and the other
// where the first cannot be made) and starts the backend on it; false, with nothing made, where no
// device can be made. Dear ImGui's context must exist.
bool StartRenderer(HWND hwnd, bool hardware);

// Stops the backend and releases every Direct3D object; nothing happens when none is made. A
// texture that the backend began on a device removed meanwhile is released with the rest.
void StopRenderer();

// Whether a renderer is made.
bool RendererStarted();

// The device was removed (a driver update, a GPU reset), whether or not a call has said so yet.
bool DeviceRemoved();
