// The platform layer on Win32.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include <mutex>

#include "platform/platform.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#ifndef PROCESS_POWER_THROTTLING_CURRENT_VERSION
#define PROCESS_POWER_THROTTLING_CURRENT_VERSION 1
#endif
#ifndef PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION
#define PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION 0x4
#endif

namespace {

struct PowerThrottlingState {
    ULONG Version;
    ULONG ControlMask;
    ULONG StateMask;
};
constexpr int kProcessPowerThrottling = 4;  // PROCESS_INFORMATION_CLASS

// Windows 11 may ignore the timer resolution of a process whose windows are all occluded, and
// the panel sits behind the game while it clicks: opt out. Looked up at run time, since older
// systems have no such call.
void KeepTimerResolutionWhenOccluded() {
    using SetInfo = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetInfo>(reinterpret_cast<void*>(
                            GetProcAddress(kernel, "SetProcessInformation")))
                      : nullptr;
    if (!set) return;
    PowerThrottlingState state{PROCESS_POWER_THROTTLING_CURRENT_VERSION,
                               PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION, 0};
    set(GetCurrentProcess(), kProcessPowerThrottling, &state, sizeof(state));
}

// One high-resolution waitable timer per thread; null where the system refuses the flag, and
// the thread then sleeps with a 1 ms process timer resolution instead.
struct SleepTimer {
    HANDLE handle = nullptr;
    SleepTimer() {
        static std::once_flag once;
        std::call_once(once, KeepTimerResolutionWhenOccluded);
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

void TakeInEvents() {}

bool IsKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return GetAsyncKeyState(vk) < 0;
}

Window FindTopLevelWindow(const char* className) {
    return reinterpret_cast<Window>(FindWindowA(className, nullptr));
}

Window ForegroundWindow() { return reinterpret_cast<Window>(GetForegroundWindow()); }

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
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

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255) return 0;
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
    return GetKeyNameTextA(static_cast<LONG>(scan << 16), buf, cap);
}

}  // namespace Platform
