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

// Set when a buffer resize or a present finds the graphics device lost; the frame loop clears it
// and makes every Direct3D object again.
extern bool g_deviceLost;

// The device is WARP, the system's software device: the hardware's could not be made.
extern bool g_softwareDevice;

// What a present or a buffer resize answered: go on, the window is covered (nothing is shown
// until it is seen again), or the device is gone (a driver update, or Windows reset a hung GPU)
// and everything made on it must be made again.
enum class SwapResult { Fine, Occluded, DeviceLost };
SwapResult ClassifySwapResult(HRESULT hr);

// Makes the device, its immediate context and the swap chain on the window (the hardware driver
// first unless told not to, else the WARP software driver first; the other where the first cannot
// be made), and the render-target view; false, with nothing made, where none can be made.
bool CreateDeviceD3D(HWND hwnd, bool hardware = true);
// Makes g_mainRenderTargetView on back buffer 0 of the swap chain.
void CreateRenderTarget();
// Releases the view, the swap chain, the context and the device; safe with any of them null.
void CleanupDeviceD3D();

// The Direct3D calls that tell of a lost device's coming and going, apart (win32_d3d_calls.cpp) so
// that a test build can lose the device on purpose: device and swap chain made with a driver into
// the globals, the frame presented at vertical sync, and whether a device of a driver can be made
// now (one is made and released).
HRESULT CreateDeviceAndSwapChain(D3D_DRIVER_TYPE driver, DXGI_SWAP_CHAIN_DESC* description);
HRESULT PresentFrame();
HRESULT ProbeDevice(D3D_DRIVER_TYPE driver);
LRESULT WINAPI WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
