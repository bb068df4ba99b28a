// The program's Direct3D calls as a test build makes them, never the program itself: the real
// calls, but each device made is a stand-in that the keys below remove, as a driver update or
// Windows' reset of a hung GPU removes a device.
//
//   F12  the device is removed: the panel is cleared to magenta and shown so, and every present
//        on that device from then on fails;
//   F11  the same, and no device can be made any more;
//   F10  the same, and the next device made is removed while Dear ImGui makes its font texture on
//        it, between the texture and its view;
//   F9   the same, and the next device made is removed as soon as it is made (with the view of its
//        swap chain), before its first frame;
//   F8   the same, and from then on every device made is removed by its first present;
//   F7   the same, and the hardware's device cannot be made (only WARP's) until F7 goes down again;
//   F6   the same, and from then on every hardware device made is removed by its first present (a
//        card that gives a device and loses it at once); WARP's draw;
//   F5   the same, the next hardware device made is removed by its first present, and from then on
//        no WARP device can be made (a card that loses two devices and then works, while WARP
//        fails).
//
// On stdout, with the milliseconds since the start: "device N hardware|warp" for each device
// made, "lost N" when device N is removed, and "drawn on removed device N" when a frame is
// presented on a device that was removed before its first frame.
#include <cstdio>

#include "host/windows/win32_window.h"
#include "support/removable_device.h"

namespace {

enum class Next { Fine, LostWithTexture, LostAtOnce, LostAtPresent };

int g_made = 0;                // devices made so far; the current one is number g_made
RemovableDevice* g_device = nullptr;  // the current stand-in, while g_pd3dDevice is it
bool g_announced = false;      // "lost" said for the current device
bool g_refuseAll = false;      // no device can be made any more
bool g_refuseHardware = false; // the hardware's device cannot be made
Next g_next = Next::Fine;      // what becomes of the devices made next
bool g_hardwareLostAtPresent = false;  // every hardware device is removed by its first present
bool g_currentIsHardware = false;      // the current device is the hardware's
int g_hardwareToLose = 0;      // hardware devices still to be removed by their first present
bool g_refuseWarp = false;     // WARP's device cannot be made
bool g_removedAtBirth = false; // the current device was removed before its first frame

unsigned Ms() {
    static const DWORD start = GetTickCount();
    return GetTickCount() - start;
}

void Say(const char* what, int n, const char* more = "") {
    std::printf("%u %s %d%s\n", Ms(), what, n, more);
    std::fflush(stdout);
}

bool WentDown(int vk, bool* was) {
    const bool down = GetAsyncKeyState(vk) < 0;
    const bool went = down && !*was;
    *was = down;
    return went;
}

bool CurrentIsStandIn() { return g_device && g_pd3dDevice == g_device; }

// The current device is removed, and its last frame was magenta.
void LoseCurrent() {
    if (!CurrentIsStandIn() || g_device->removed()) return;
    const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    g_pd3dDeviceContext->ClearRenderTargetView(g_mainRenderTargetView, magenta);
    g_pSwapChain->Present(0, 0);
    g_device->Remove();
}

}  // namespace

HRESULT CreateDeviceAndSwapChain(D3D_DRIVER_TYPE driver, DXGI_SWAP_CHAIN_DESC* description) {
    if (g_refuseAll || (g_refuseHardware && driver == D3D_DRIVER_TYPE_HARDWARE) ||
        (g_refuseWarp && driver == D3D_DRIVER_TYPE_WARP))
        return DXGI_ERROR_UNSUPPORTED;
    const HRESULT hr = D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                                     description, &g_pSwapChain, &g_pd3dDevice, nullptr,
                                                     &g_pd3dDeviceContext);
    if (FAILED(hr)) return hr;
    g_device = new RemovableDevice(g_pd3dDevice);
    g_pd3dDevice = g_device;
    g_announced = false;
    g_removedAtBirth = false;
    g_currentIsHardware = driver == D3D_DRIVER_TYPE_HARDWARE;
    Say("device", ++g_made, g_currentIsHardware ? " hardware" : " warp");
    if (g_next == Next::LostWithTexture) {
        g_device->RemoveAfterNext(RemovableDevice::Made::Texture);
        g_next = Next::Fine;
    } else if (g_next == Next::LostAtOnce) {
        // Once the program has made the swap chain's view: the device is whole, and removed.
        g_device->RemoveAfterNext(RemovableDevice::Made::RenderTargetView);
        g_removedAtBirth = true;
        g_next = Next::Fine;
    }
    return hr;
}

HRESULT PresentFrame() {
    static bool keys[8] = {};
    const int vks[8] = {VK_F12, VK_F11, VK_F10, VK_F9, VK_F8, VK_F7, VK_F6, VK_F5};
    bool went[8];
    for (int i = 0; i < 8; ++i) went[i] = WentDown(vks[i], &keys[i]);
    if (went[5] && g_refuseHardware) {
        g_refuseHardware = false;  // the hardware is back; the device in use stays
        went[5] = false;
    }
    bool lose = false;
    for (bool w : went) lose = lose || w;
    if (lose) {
        g_refuseAll = g_refuseAll || went[1];
        if (went[2]) g_next = Next::LostWithTexture;
        if (went[3]) g_next = Next::LostAtOnce;
        if (went[4]) g_next = Next::LostAtPresent;
        g_refuseHardware = g_refuseHardware || went[5];
        g_hardwareLostAtPresent = g_hardwareLostAtPresent || went[6];
        if (went[7]) {
            g_hardwareToLose = 1;
            g_refuseWarp = true;
        }
        LoseCurrent();
    }
    const bool loseHardware = g_currentIsHardware && (g_hardwareLostAtPresent || g_hardwareToLose > 0);
    const bool loseNow = g_next == Next::LostAtPresent || loseHardware;
    if (CurrentIsStandIn() && !g_device->removed() && loseNow) {
        g_device->Remove();
        if (g_currentIsHardware && g_hardwareToLose > 0) --g_hardwareToLose;
    }
    if (CurrentIsStandIn() && g_device->removed()) {
        if (g_removedAtBirth) Say("drawn on removed device", g_made);
        if (!g_announced) Say("lost", g_made);
        g_announced = true;
        return DXGI_ERROR_DEVICE_REMOVED;
    }
    return g_pSwapChain->Present(1, 0);
}

HRESULT ProbeDevice(D3D_DRIVER_TYPE driver) {
    if (g_refuseAll || (g_refuseHardware && driver == D3D_DRIVER_TYPE_HARDWARE)) return DXGI_ERROR_UNSUPPORTED;
    ID3D11Device* device = nullptr;
    const HRESULT hr = D3D11CreateDevice(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, nullptr,
                                         nullptr);
    if (device) device->Release();
    return hr;
}
