// The process's power throttling: it opts out of execution-speed throttling and of the timer
// resolution's.
#include <gtest/gtest.h>

#include "platform/win32_power.h"

TEST(PowerThrottling, TheProcessOptsOutOfBoth) {
    const PROCESS_POWER_THROTTLING_STATE state = FullSpeedThrottlingState();
    EXPECT_EQ(state.Version, PROCESS_POWER_THROTTLING_CURRENT_VERSION);
    EXPECT_EQ(state.ControlMask, static_cast<ULONG>(PROCESS_POWER_THROTTLING_EXECUTION_SPEED |
                                                    PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION))
        << "both are controlled";
    EXPECT_EQ(state.StateMask, 0u) << "and both are off";

    // As the system then holds it, where it can say: Windows 10 1709 and later; Wine may have no
    // such class.
    const bool set = KeepFullSpeed();
    using GetInfo = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);
    auto get = reinterpret_cast<GetInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProcessInformation")));
    PROCESS_POWER_THROTTLING_STATE held = {};
    held.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    const bool read = get && get(GetCurrentProcess(), ProcessPowerThrottling, &held, sizeof(held));
    std::printf("SetProcessInformation: %s; read back: %s\n", set ? "accepted" : "not supported here",
                read ? "yes" : "not supported here");
    if (set && read) {
        EXPECT_EQ(held.ControlMask, state.ControlMask);
        EXPECT_EQ(held.StateMask, 0u);
    }
}
