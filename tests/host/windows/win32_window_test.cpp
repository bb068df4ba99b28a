// The host window's procedure, on a real window under Wine: hit-testing of the drag strip with
// signed screen coordinates, size messages before any device exists and after it is lost; what
// a present's or a resize's result means; the Direct3D objects made, and made again.
#include <gtest/gtest.h>

#include <initializer_list>

#include "host/windows/win32_window.h"

namespace {

class HostWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc = {sizeof(wc), CS_CLASSDC, WndProc, 0, 0, GetModuleHandleA(nullptr),
                          nullptr, nullptr, nullptr, nullptr, L"HostWindowTest", nullptr};
        RegisterClassExW(&wc);
    }

    HWND Open(int x, int y) {
        hwnd = CreateWindowExW(0, L"HostWindowTest", L"Clicker", WS_POPUP, x, y, 420, 200, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
        return hwnd;
    }

    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // The hit-test answer for a client point, sent as the system does: screen coordinates,
    // 16 bits each, in lParam.
    LRESULT HitTestAt(int cx, int cy) {
        POINT pt = {cx, cy};
        ClientToScreen(hwnd, &pt);
        const LPARAM lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
        return WndProc(hwnd, WM_NCHITTEST, 0, lParam);
    }

    HWND hwnd = nullptr;
};

}  // namespace

TEST_F(HostWindow, TopFortyRowsDragTheWindow) {
    struct Place {
        int x, y;
    };
    // On the primary screen, and left of and above it, where screen coordinates are negative.
    for (const Place& place : {Place{300, 200}, Place{-600, -400}, Place{-100, 50}}) {
        ASSERT_NE(Open(place.x, place.y), nullptr);
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        EXPECT_EQ(origin.x, place.x) << "the window stands where it was put";
        EXPECT_EQ(origin.y, place.y);
        for (int cx : {0, 200, 419}) {
            EXPECT_EQ(HitTestAt(cx, 0), HTCAPTION) << place.x << "," << place.y;
            EXPECT_EQ(HitTestAt(cx, 39), HTCAPTION) << place.x << "," << place.y;
            EXPECT_EQ(HitTestAt(cx, 40), HTCLIENT) << place.x << "," << place.y;
            EXPECT_EQ(HitTestAt(cx, 199), HTCLIENT) << place.x << "," << place.y;
        }
        DestroyWindow(hwnd);
        hwnd = nullptr;
    }
}

TEST_F(HostWindow, SizeMessagesWithoutADeviceAreAnsweredAndIgnored) {
    ASSERT_EQ(g_pd3dDevice, nullptr);
    ASSERT_NE(Open(100, 100), nullptr);
    EXPECT_EQ(WndProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)), 0);
    EXPECT_EQ(WndProc(hwnd, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_EQ(g_mainRenderTargetView, nullptr);
    CleanupDeviceD3D();  // safe with every object null
    EXPECT_EQ(g_pSwapChain, nullptr);
}

TEST_F(HostWindow, DestroyPostsTheQuitMessage) {
    ASSERT_NE(Open(100, 100), nullptr);
    DestroyWindow(hwnd);
    hwnd = nullptr;
    MSG msg;
    bool quit = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT && msg.wParam == 0;
    EXPECT_TRUE(quit);
}

TEST_F(HostWindow, ADisplayChangeIsNotedAndGetsTheDefaultHandling) {
    ASSERT_NE(Open(100, 100), nullptr);
    g_displayChanged = false;
    WndProc(hwnd, WM_MOVE, 0, MAKELPARAM(120, 100));
    EXPECT_FALSE(g_displayChanged) << "a move alone: the loop compares the display itself";
    const LPARAM size = MAKELPARAM(1920, 1080);
    EXPECT_EQ(WndProc(hwnd, WM_DISPLAYCHANGE, 32, size), DefWindowProcW(hwnd, WM_DISPLAYCHANGE, 32, size));
    EXPECT_TRUE(g_displayChanged) << "the loop reads the refresh rate again";
    g_displayChanged = false;
}

TEST(SwapResults, WhatEachResultMeans) {
    struct Case {
        const char* what;
        HRESULT hr;
        SwapResult means;
    };
    const Case cases[] = {
        {"shown", S_OK, SwapResult::Fine},
        {"the window is covered", DXGI_STATUS_OCCLUDED, SwapResult::Occluded},
        {"the device is removed: a driver update, or the GPU gone", DXGI_ERROR_DEVICE_REMOVED, SwapResult::DeviceLost},
        {"the device is reset: Windows reset a hung GPU", DXGI_ERROR_DEVICE_RESET, SwapResult::DeviceLost},
        {"the device hung", DXGI_ERROR_DEVICE_HUNG, SwapResult::DeviceLost},
        {"the driver failed inside", DXGI_ERROR_DRIVER_INTERNAL_ERROR, SwapResult::DeviceLost},
        {"the display mode changed", DXGI_STATUS_MODE_CHANGED, SwapResult::Fine},
        {"still drawing", DXGI_ERROR_WAS_STILL_DRAWING, SwapResult::Fine},
        {"a call the swap chain refused", DXGI_ERROR_INVALID_CALL, SwapResult::Fine},
        {"out of memory", E_OUTOFMEMORY, SwapResult::Fine},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifySwapResult(c.hr), c.means) << c.what;
}

namespace {

// A swap chain whose buffer resize answers as told and which has no buffers to give.
class StandInSwapChain : public IDXGISwapChain {
public:
    explicit StandInSwapChain(HRESULT resize) : resize_(resize) {}
    int resizes = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void** out) override { return QueryInterface(IID_IUnknown, out); }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void** out) override { return QueryInterface(IID_IUnknown, out); }
    HRESULT STDMETHODCALLTYPE Present(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT, REFIID, void** out) override { return QueryInterface(IID_IUnknown, out); }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL, IDXGIOutput*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL*, IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT, UINT, UINT, DXGI_FORMAT, UINT) override {
        ++resizes;
        return resize_;
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT*) override { return E_NOTIMPL; }

private:
    HRESULT resize_;
};

}  // namespace

TEST_F(HostWindow, AResizeThatFindsTheDeviceLostLeavesItToTheLoop) {
    ASSERT_NE(Open(100, 100), nullptr);
    ID3D11Device* device = nullptr;
    HRESULT made = E_FAIL;
    for (D3D_DRIVER_TYPE driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
        made = D3D11CreateDevice(nullptr, driver, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION, &device, nullptr, nullptr);
        if (SUCCEEDED(made)) break;
    }
    ASSERT_TRUE(SUCCEEDED(made)) << "a Direct3D 11 device";
    struct Case {
        const char* what;
        HRESULT resize;
        bool lost;
    };
    for (const Case& c : {Case{"resized", S_OK, false}, Case{"the device removed", DXGI_ERROR_DEVICE_REMOVED, true},
                          Case{"the device reset", DXGI_ERROR_DEVICE_RESET, true}}) {
        StandInSwapChain chain(c.resize);
        g_pd3dDevice = device;
        g_pSwapChain = &chain;
        g_deviceLost = false;
        EXPECT_EQ(WndProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(420, 200)), 0) << c.what;
        EXPECT_EQ(chain.resizes, 1) << c.what;
        EXPECT_EQ(g_deviceLost, c.lost) << c.what;
        EXPECT_EQ(g_mainRenderTargetView, nullptr) << c.what << ": no buffer to view";
        g_pSwapChain = nullptr;
        g_pd3dDevice = nullptr;
    }
    g_deviceLost = false;
    device->Release();
}

TEST_F(HostWindow, TheDeviceIsMadeAndMadeAgain) {
    // As at the start and after a loss: the four objects made on the window, all released, all
    // made again.
    ASSERT_NE(Open(100, 100), nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(CreateDeviceD3D(hwnd)) << "round " << round;
        EXPECT_NE(g_pd3dDevice, nullptr);
        EXPECT_NE(g_pd3dDeviceContext, nullptr);
        EXPECT_NE(g_pSwapChain, nullptr);
        EXPECT_NE(g_mainRenderTargetView, nullptr);
        DXGI_SWAP_CHAIN_DESC desc = {};
        ASSERT_TRUE(SUCCEEDED(g_pSwapChain->GetDesc(&desc)));
        EXPECT_EQ(desc.OutputWindow, hwnd);
        EXPECT_EQ(desc.BufferDesc.Width, 420u);
        EXPECT_EQ(desc.BufferDesc.Height, 200u);
        CleanupDeviceD3D();
        EXPECT_EQ(g_pd3dDevice, nullptr);
        EXPECT_EQ(g_pd3dDeviceContext, nullptr);
        EXPECT_EQ(g_pSwapChain, nullptr);
        EXPECT_EQ(g_mainRenderTargetView, nullptr);
    }
}
