#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "test_desktop.h"


namespace TestDesktop {

namespace {
std::vector<Received> g_all;


LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        char text[96];
        std::snprintf(text, sizeof text, "msg=0x%x wParam=0x%llx lParam=0x%llx", msg,
                      static_cast<unsigned long long>(wParam), static_cast<unsigned long long>(lParam));
        // The clicker posts its messages at client (0, 0); the user's input carries the pointer's
        // position, which the tests never put on that corner.
        g_all.push_back({reinterpret_cast<Platform::Window>(hwnd), msg == WM_LBUTTONDOWN, text, NowUs(), lParam != 0});
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void SendMouse(DWORD flags, DWORD data = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = data;
    SendInput(1, &in, sizeof(in));
}
}  // namespace

std::string ExpectedPressDetail() { return "msg=0x201 wParam=0x1 lParam=0x0"; }
std::string ExpectedReleaseDetail() { return "msg=0x202 wParam=0x0 lParam=0x0"; }

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Open() { return true; }
void Close() { g_all.clear(); }

const std::vector<Received>& AllReceived() { return g_all; }

Platform::Window OpenWindow(const char* className, const char*, int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClassA(&wc);  // fails harmlessly when the class exists already
    HWND hwnd = CreateWindowExA(0, className, className, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                                nullptr, wc.hInstance, nullptr);
    Pump(50);
    return reinterpret_cast<Platform::Window>(hwnd);
}

Platform::Window OpenChildWindow(Platform::Window parent, int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;  // HTCLIENT wherever it is
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ClickerTestChild";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClassA(&wc);  // fails harmlessly when the class exists already
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the layer's window is the handle's own bits
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_CHILD | WS_VISIBLE, x, y, w, h, reinterpret_cast<HWND>(parent),
                                nullptr, wc.hInstance, nullptr);
    Pump(50);
    return reinterpret_cast<Platform::Window>(hwnd);
}

void CloseWindow(Platform::Window window) {
    ::DestroyWindow(reinterpret_cast<HWND>(window));
    Pump(20);
}

// Input is handled asynchronously, and a press on the desktop activates it some time later:
// both calls below wait until the system shows what they asked for.
void Focus(Platform::Window window) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    for (int i = 0; i < 100 && GetForegroundWindow() != hwnd; ++i) {
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(hwnd);
        Pump(20);
    }
    Pump(50);  // and stays so
    if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
}

namespace {
void WaitForKeyState(int vk, bool down) {
    for (int i = 0; i < 100 && (GetAsyncKeyState(vk) < 0) != down; ++i) Pump(5);
}
}  // namespace

void MovePointer(int x, int y) { SetCursorPos(x, y); }

void PointAt(Platform::Window window) {
    RECT r;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the layer's window is the handle's own bits
    if (GetWindowRect(reinterpret_cast<HWND>(window), &r)) MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void SwapButtons(bool swapped) { SwapMouseButton(swapped ? TRUE : FALSE); }

void SetButton(int vk, bool down) {
    switch (vk) {
        case 1: SendMouse(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP); break;
        case 2: SendMouse(down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP); break;
        case 4: SendMouse(down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP); break;
        case 5: SendMouse(down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP, XBUTTON1); break;
        case 6: SendMouse(down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP, XBUTTON2); break;
    }
    WaitForKeyState(vk, down);
}

void SetKey(int vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof(in));
    WaitForKeyState(vk, down);
}

std::vector<Received> Pump(int ms) {
    const size_t first = g_all.size();
    const int64_t end = NowUs() + int64_t{ms} * 1000;
    while (NowUs() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return {g_all.begin() + static_cast<std::ptrdiff_t>(first), g_all.end()};
}

}  // namespace TestDesktop
