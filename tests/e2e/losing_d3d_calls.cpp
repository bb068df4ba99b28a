// The program's two Direct3D calls as a test build makes them, never the program itself: the real
// calls, but the graphics device is lost when F12 goes down, as a driver update or Windows' reset
// of a hung GPU loses it. The panel is cleared to magenta and shown so, and every present on that
// device from then on answers DXGI_ERROR_DEVICE_REMOVED; only a device made anew presents again.
// With F11 instead, no device can be made any more either. On stdout: "device N" for each device
// made, "lost N" when device N is lost.
#include <cstdio>

#include "host/win32_window.h"

namespace {

int g_made = 0;         // devices made so far; the current one is number g_made
int g_lost = 0;         // the device lost last; 0: none
bool g_refuse = false;  // no device can be made any more

bool WentDown(int vk, bool* was) {
    const bool down = GetAsyncKeyState(vk) < 0;
    const bool went = down && !*was;
    *was = down;
    return went;
}

}  // namespace

HRESULT CreateDeviceAndSwapChain(D3D_DRIVER_TYPE driver, DXGI_SWAP_CHAIN_DESC* description) {
    if (g_refuse) return DXGI_ERROR_UNSUPPORTED;
    const HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                                     description, &g_pSwapChain, &g_pd3dDevice, nullptr,
                                                     &g_pd3dDeviceContext);
    if (SUCCEEDED(hr)) {
        std::printf("device %d\n", ++g_made);
        std::fflush(stdout);
    }
    return hr;
}

HRESULT PresentFrame() {
    static bool f12 = false, f11 = false;
    const bool lose = WentDown(VK_F12, &f12);
    const bool loseForGood = WentDown(VK_F11, &f11);
    if ((lose || loseForGood) && g_lost != g_made) {
        g_refuse = loseForGood;
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        g_pd3dDeviceContext->ClearRenderTargetView(g_mainRenderTargetView, magenta);
        g_pSwapChain->Present(0, 0);
        g_lost = g_made;
        std::printf("lost %d\n", g_lost);
        std::fflush(stdout);
    }
    if (g_lost == g_made) return DXGI_ERROR_DEVICE_REMOVED;
    return g_pSwapChain->Present(1, 0);
}
