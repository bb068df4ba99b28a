// The host window's procedure, on a real window under Wine: hit-testing of the drag strip with
// signed screen coordinates, and size messages before any device exists.
#include <gtest/gtest.h>

#include "host/win32_window.h"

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
