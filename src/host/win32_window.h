// The host window's procedure and the Direct3D objects it shares with the frame loop.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <d3d11.h>

#include "host/panel_window.h"

// Each holds one reference, or is null.
extern ID3D11Device* g_pd3dDevice;
extern ID3D11DeviceContext* g_pd3dDeviceContext;
extern IDXGISwapChain* g_pSwapChain;
extern ID3D11RenderTargetView* g_mainRenderTargetView;

// Set by the window procedure when the display settings changed (WM_DISPLAYCHANGE); the frame
// loop clears it and reads the refresh rate again.
extern bool g_displayChanged;

// Makes g_mainRenderTargetView on back buffer 0 of the swap chain.
void CreateRenderTarget();
// Releases the view, the swap chain, the context and the device; safe with any of them null.
void CleanupDeviceD3D();
LRESULT WINAPI WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
