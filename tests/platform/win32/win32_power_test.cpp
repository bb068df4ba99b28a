// The process's power throttling: it opts out of execution-speed throttling and of the timer
// resolution's, on every Windows that knows either, against stand-ins for SetProcessInformation
// and GetProcessInformation that answer as each system does. Whether a call adds its flags to the
// set the process controls or replaces that set is not documented: every system is played both
// ways, and what the process ends with must be the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win32/win32_power.h"

namespace {

constexpr ULONG kSpeed = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
constexpr ULONG kTimer = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;

enum class Reading { Adds, Replaces };

// The stand-in system: how it reads a call, the flags it knows, whether it knows the class at
// all and whether it answers GetProcessInformation for it (Windows 11 22H2 on).
struct System {
    const char* name;
    bool classKnown;
    ULONG known;
    bool answersGet;
};

const System* g_system = nullptr;
Reading g_reading = Reading::Adds;
ULONG g_controlled = 0, g_on = 0;  // what the system holds for the process
int g_calls = 0, g_malformed = 0;

bool WellFormed(HANDLE process, PROCESS_INFORMATION_CLASS cls, DWORD size) {
    return process == GetCurrentProcess() && cls == ProcessPowerThrottling &&
           size == sizeof(PROCESS_POWER_THROTTLING_STATE);
}

BOOL WINAPI StandInSet(HANDLE process, PROCESS_INFORMATION_CLASS cls, LPVOID info, DWORD size) {
    ++g_calls;
    const auto* state = static_cast<const PROCESS_POWER_THROTTLING_STATE*>(info);
    if (!WellFormed(process, cls, size) || state->Version != PROCESS_POWER_THROTTLING_CURRENT_VERSION ||
        (state->StateMask & ~state->ControlMask)) {
        ++g_malformed;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A mask with a flag the system does not know is refused whole.
    if (!g_system->classKnown || (state->ControlMask & ~g_system->known)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (g_reading == Reading::Replaces) {
        g_controlled = state->ControlMask;
        g_on = state->StateMask;
    } else {
        g_controlled |= state->ControlMask;
        g_on = (g_on & ~state->ControlMask) | state->StateMask;
    }
    return TRUE;
}

BOOL WINAPI StandInGet(HANDLE process, PROCESS_INFORMATION_CLASS cls, LPVOID info, DWORD size) {
    if (!WellFormed(process, cls, size) || !g_system->classKnown || !g_system->answersGet) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* state = static_cast<PROCESS_POWER_THROTTLING_STATE*>(info);
    state->ControlMask = g_controlled;
    state->StateMask = g_on;
    return TRUE;
}

}  // namespace

TEST(PowerThrottling, WhatTheProcessEndsWithOnEverySystemUnderEitherReading) {
    const System windows11{"Windows 11 22H2", true, kSpeed | kTimer, true};
    const System windows11First{"Windows 11 21H2 (no read back)", true, kSpeed | kTimer, false};
    const System windows10{"Windows 10, which refuses the timer flag", true, kSpeed, false};
    const System windows81{"Windows 8.1, which has no such class", false, 0, false};
    struct Case {
        const System* system;
        ULONG keptOff;  // controlled by the process, and off
    };
    const Case cases[] = {
        {&windows11, kSpeed | kTimer},
        {&windows11First, kSpeed | kTimer},
        {&windows10, kSpeed},
        {&windows81, 0},
    };
    for (const Case& c : cases) {
        for (Reading reading : {Reading::Adds, Reading::Replaces}) {
            const std::string what =
                std::string(c.system->name) + (reading == Reading::Adds ? ", calls add" : ", calls replace");
            g_system = c.system;
            g_reading = reading;
            g_controlled = g_on = 0;
            g_calls = g_malformed = 0;
            EXPECT_EQ(KeepFullSpeed(StandInSet, StandInGet), c.keptOff) << what << ": what it reports";
            EXPECT_EQ(g_controlled, c.keptOff) << what << ": the flags the system controls";
            EXPECT_EQ(g_on, 0u) << what << ": and none of them is on";
            EXPECT_GT(g_calls, 0) << what;
            EXPECT_EQ(g_malformed, 0) << what << ": every call well formed";
            // And without GetProcessInformation at all (Windows 8 to 10): the same.
            g_controlled = g_on = 0;
            EXPECT_EQ(KeepFullSpeed(StandInSet, nullptr), c.keptOff) << what << ", no read back";
            EXPECT_EQ(g_controlled, c.keptOff) << what << ", no read back";
        }
    }
}

// What the system reads back wins over what the calls answered: a system that takes the call but
// keeps the flags on is not reported as opted out.
TEST(PowerThrottling, TheStateReadBackIsWhatIsReported) {
    const System stubborn{"a system that takes the call and keeps throttling", true, kSpeed | kTimer, true};
    g_system = &stubborn;
    g_reading = Reading::Adds;
    g_controlled = kSpeed | kTimer;
    g_on = kSpeed;
    auto keepOn = [](HANDLE p, PROCESS_INFORMATION_CLASS c, LPVOID i, DWORD s) WINAPI -> BOOL {
        static_cast<void>(p), static_cast<void>(c), static_cast<void>(i), static_cast<void>(s);
        return TRUE;  // answers yes and changes nothing
    };
    EXPECT_EQ(KeepFullSpeed(keepOn, StandInGet), kTimer);
}

// The program's own calls on the system the tests run on (Wine, which knows no such class): no
// failure, and nothing reported as opted out that is not.
TEST(PowerThrottling, TheSystemsOwnCallsDoNotFail) {
    const ULONG kept = KeepFullSpeed();
    EXPECT_EQ(kept & ~(kSpeed | kTimer), 0u);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto get = reinterpret_cast<GetProcessInformationCall>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetProcessInformation")));
    PROCESS_POWER_THROTTLING_STATE now = {};
    now.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    if (get && get(GetCurrentProcess(), ProcessPowerThrottling, &now, sizeof(now))) {
        EXPECT_EQ(kept, now.ControlMask & ~now.StateMask & (kSpeed | kTimer)) << "as the system reads it back";
    }
    if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version")) {
        EXPECT_EQ(kept, 0u) << "Wine 8 knows no power throttling";
    }
    std::printf("this system keeps off: 0x%lx\n", kept);
}
