// The process's power throttling: it opts out of execution-speed throttling and of the timer
// resolution's, on every Windows that knows either, against stand-ins for SetProcessInformation
// that answer as each system does.
#include <gtest/gtest.h>

#include "platform/win32_power.h"

namespace {

constexpr ULONG kSpeed = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
constexpr ULONG kTimer = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;

// What the stand-in system holds for the process: the flags it controls, and those of them on.
ULONG g_controlled = 0, g_on = 0;
int g_calls = 0, g_malformed = 0;

// Takes a well-formed call whose flags the system knows (known), as Windows applies it.
BOOL Apply(HANDLE process, PROCESS_INFORMATION_CLASS cls, LPVOID info, DWORD size, bool classKnown, ULONG known) {
    ++g_calls;
    const auto* state = static_cast<const PROCESS_POWER_THROTTLING_STATE*>(info);
    if (process != GetCurrentProcess() || cls != ProcessPowerThrottling || size != sizeof(*state) ||
        state->Version != PROCESS_POWER_THROTTLING_CURRENT_VERSION || (state->StateMask & ~state->ControlMask)) {
        ++g_malformed;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!classKnown || (state->ControlMask & ~known)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_controlled |= state->ControlMask;
    g_on = (g_on & ~state->ControlMask) | state->StateMask;
    return TRUE;
}

BOOL WINAPI Windows11(HANDLE p, PROCESS_INFORMATION_CLASS c, LPVOID i, DWORD s) {
    return Apply(p, c, i, s, true, kSpeed | kTimer);
}
// Windows 10 from 1709 on: execution speed only; a mask with any other flag is refused whole.
BOOL WINAPI Windows10(HANDLE p, PROCESS_INFORMATION_CLASS c, LPVOID i, DWORD s) {
    return Apply(p, c, i, s, true, kSpeed);
}
// Windows 8.1, and Wine 8: the call exists, the class does not.
BOOL WINAPI Windows81(HANDLE p, PROCESS_INFORMATION_CLASS c, LPVOID i, DWORD s) {
    return Apply(p, c, i, s, false, 0);
}

}  // namespace

TEST(PowerThrottling, EachSystemKeepsWhatItKnowsOff) {
    struct Case {
        const char* system;
        SetProcessInformationCall set;
        ULONG controlled;  // what the process then opts out of
    };
    const Case cases[] = {
        {"Windows 11", Windows11, kSpeed | kTimer},
        {"Windows 10 refuses the timer flag", Windows10, kSpeed},
        {"Windows 8.1 has no such class", Windows81, 0},
    };
    for (const Case& c : cases) {
        g_controlled = g_on = 0;
        g_calls = g_malformed = 0;
        EXPECT_EQ(KeepFullSpeed(c.set), c.controlled) << c.system << ": the flags taken";
        EXPECT_EQ(g_controlled, c.controlled) << c.system << ": the flags the system controls";
        EXPECT_EQ(g_on, 0u) << c.system << ": and none of them is on";
        EXPECT_GT(g_calls, 0) << c.system;
        EXPECT_EQ(g_malformed, 0) << c.system << ": every call well formed";
    }
}
