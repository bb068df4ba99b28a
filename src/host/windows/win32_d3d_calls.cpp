#include "host/windows/win32_window.h"

HRESULT CreateDeviceAndSwapChain(D3D_DRIVER_TYPE driver, DXGI_SWAP_CHAIN_DESC* description) {
    return D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, description,
                                         &g_pSwapChain, &g_pd3dDevice, nullptr, &g_pd3dDeviceContext);
}

HRESULT PresentFrame() { return g_pSwapChain->Present(1, 0); }

HRESULT ProbeDevice(D3D_DRIVER_TYPE driver) {
    ID3D11Device* device = nullptr;
    const HRESULT hr = D3D11CreateDevice(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, nullptr,
                                         nullptr);
    if (device) device->Release();
    return hr;
}
