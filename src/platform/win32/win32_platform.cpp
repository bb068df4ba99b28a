// The platform layer on Win32.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include <mutex>

#include "platform/panel_wake.h"
#include "platform/platform.h"
#include "platform/win32/win32_key_name.h"
#include "platform/win32/win32_power.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// One high-resolution waitable timer per thread; null where the system refuses the flag, and
// the thread then sleeps with a 1 ms process timer resolution instead.
struct SleepTimer {
    HANDLE handle = nullptr;
    SleepTimer() {
        static std::once_flag once;
        std::call_once(once, [] { KeepFullSpeed(); });
        handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
        if (!handle) {
            static std::once_flag coarse;
            std::call_once(coarse, [] { timeBeginPeriod(1); });
        }
    }
    ~SleepTimer() {
        if (handle) CloseHandle(handle);
    }
};

int64_t Now100ns() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<int64_t>(c.QuadPart / frequency * 10000000LL +
                                c.QuadPart % frequency * 10000000LL / frequency);
}

}  // namespace

namespace Platform {

const char* Open() { return nullptr; }

bool IsKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    // The key state is the physical buttons'; the user's button setting says which is primary,
    // read at each call, so that a change in the mouse settings counts at once.
    if ((vk == VK_LBUTTON || vk == VK_RBUTTON) && GetSystemMetrics(SM_SWAPBUTTON))
        vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    return GetAsyncKeyState(vk) < 0;
}

bool HotkeyDown(int vk) { return IsKeyDown(vk); }

Window FindTopLevelWindow(const char* className) {
    return reinterpret_cast<Window>(FindWindowA(className, nullptr));
}

Window ForegroundWindow() { return reinterpret_cast<Window>(GetForegroundWindow()); }

bool PointerIsOver(Window window) {
    POINT at;
    if (window == 0 || !GetCursorPos(&at)) return false;  // no cursor: the secure desktop, say
    // The deepest window at the point, a child of the game's or its frame, and the top-level window
    // that holds it.
    const HWND under = WindowFromPoint(at);
    return under && reinterpret_cast<Window>(GetAncestor(under, GA_ROOT)) == window;
}

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the layer's window is the handle's own bits
    PostMessageA(reinterpret_cast<HWND>(window), message, static_cast<WPARAM>(wParam),
                 static_cast<LPARAM>(lParam));
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    thread_local SleepTimer timer;
    const int64_t deadline = Now100ns() + int64_t{ms} * 10000;
    for (int64_t left = deadline - Now100ns(); left > 0; left = deadline - Now100ns()) {
        if (timer.handle) {
            LARGE_INTEGER due;
            due.QuadPart = -left;  // relative, in 100 ns units
            if (SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) {
                WaitForSingleObject(timer.handle, INFINITE);
                continue;
            }
        }
        Sleep(static_cast<DWORD>((left + 9999) / 10000));
    }
}

void IdleWait(Idle, int ms) { SleepMs(ms); }

// The click thread keeps its rhythm of sleeps: nothing to end.
void WakeClickThread() {}

HANDLE PanelWakeEvent() {
    // Auto-reset: the wait that it ends takes it.
    static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

void WakePanel() { SetEvent(PanelWakeEvent()); }

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255) return 0;
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    wchar_t name[kKeyNameUnits];
    if (CurrentKeyNameCall()(KeyNameArgument(vk, scan), name, kKeyNameUnits) == 0) return 0;
    return KeyNameFromUtf16(name, buf, cap);
}

}  // namespace Platform
