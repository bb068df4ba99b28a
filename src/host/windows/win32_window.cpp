#include "host/windows/win32_window.h"

#include <initializer_list>

#include "host/windows/win32_one_instance.h"
#include "imgui.h"
#include "imgui_impl_win32.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

ID3D11Device* g_pd3dDevice = nullptr;
ID3D11DeviceContext* g_pd3dDeviceContext = nullptr;
IDXGISwapChain* g_pSwapChain = nullptr;
ID3D11RenderTargetView* g_mainRenderTargetView = nullptr;
bool g_displayChanged = false;
bool g_deviceLost = false;
bool g_softwareDevice = false;

SwapResult ClassifySwapResult(HRESULT hr) {
    switch (hr) {
        case DXGI_STATUS_OCCLUDED:
            return SwapResult::Occluded;
        case DXGI_ERROR_DEVICE_REMOVED:
        case DXGI_ERROR_DEVICE_RESET:
        case DXGI_ERROR_DEVICE_HUNG:
        case DXGI_ERROR_DRIVER_INTERNAL_ERROR:
            return SwapResult::DeviceLost;
        default:
            return SwapResult::Fine;  // done, or a failure that the next frame may not meet again
    }
}

bool CreateDeviceD3D(HWND hwnd, bool hardware) {
    DXGI_SWAP_CHAIN_DESC sd = {};
    sd.BufferCount = 2;
    sd.BufferDesc.Width = 0;
    sd.BufferDesc.Height = 0;
    sd.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    sd.BufferDesc.RefreshRate.Numerator = 60;
    sd.BufferDesc.RefreshRate.Denominator = 1;
    sd.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    sd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    sd.OutputWindow = hwnd;
    sd.SampleDesc.Count = 1;
    sd.SampleDesc.Quality = 0;
    sd.Windowed = TRUE;
    sd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    // The one wanted first, and the other where it cannot be made: WARP that fails while the card
    // resets must not keep the card, back meanwhile, from being tried.
    const D3D_DRIVER_TYPE first = hardware ? D3D_DRIVER_TYPE_HARDWARE : D3D_DRIVER_TYPE_WARP;
    const D3D_DRIVER_TYPE second = hardware ? D3D_DRIVER_TYPE_WARP : D3D_DRIVER_TYPE_HARDWARE;
    for (D3D_DRIVER_TYPE driver : {first, second}) {
        g_softwareDevice = driver == D3D_DRIVER_TYPE_WARP;
        if (SUCCEEDED(CreateDeviceAndSwapChain(driver, &sd))) break;
        CleanupDeviceD3D();
    }
    if (g_pSwapChain) CreateRenderTarget();
    if (g_mainRenderTargetView) return true;
    CleanupDeviceD3D();
    return false;
}

void CreateRenderTarget() {
    ID3D11Texture2D* backBuffer = nullptr;
    g_pSwapChain->GetBuffer(0, IID_PPV_ARGS(&backBuffer));
    if (!backBuffer) return;
    g_pd3dDevice->CreateRenderTargetView(backBuffer, nullptr, &g_mainRenderTargetView);
    backBuffer->Release();
}

void CleanupDeviceD3D() {
    if (g_mainRenderTargetView) { g_mainRenderTargetView->Release(); g_mainRenderTargetView = nullptr; }
    if (g_pSwapChain) { g_pSwapChain->Release(); g_pSwapChain = nullptr; }
    if (g_pd3dDeviceContext) { g_pd3dDeviceContext->Release(); g_pd3dDeviceContext = nullptr; }
    if (g_pd3dDevice) { g_pd3dDevice->Release(); g_pd3dDevice = nullptr; }
}

LRESULT WINAPI WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (ImGui_ImplWin32_WndProcHandler(hWnd, msg, wParam, lParam)) return 1;
    // Another start of the program asks this panel forward, and ends.
    if (msg == ComeForwardMessage() && msg != 0) {
        ComeForward(hWnd);
        return 0;
    }

    switch (msg) {
        case WM_SIZE:
            if (g_pd3dDevice != nullptr && wParam != SIZE_MINIMIZED) {
                if (g_mainRenderTargetView) { g_mainRenderTargetView->Release(); g_mainRenderTargetView = nullptr; }
                const HRESULT hr =
                    g_pSwapChain->ResizeBuffers(0, LOWORD(lParam), HIWORD(lParam), DXGI_FORMAT_UNKNOWN, 0);
                // A lost device: the frame loop makes everything again.
                if (ClassifySwapResult(hr) == SwapResult::DeviceLost) g_deviceLost = true;
                else CreateRenderTarget();
            }
            return 0;
        case WM_NCHITTEST: {
            // Signed: on a monitor left of or above the primary one, screen coordinates are negative.
            POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ScreenToClient(hWnd, &pt);
            return pt.y < kDragStripHeight ? HTCAPTION : HTCLIENT;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_DISPLAYCHANGE:
            g_displayChanged = true;  // and the default handling, as for every other message
            break;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}
