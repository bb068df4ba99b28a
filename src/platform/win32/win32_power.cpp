#include "platform/win32/win32_power.h"

namespace {

constexpr ULONG kSpeed = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
constexpr ULONG kTimer = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;

// Controlled, and off: the state mask holds none of the flags.
bool OptOut(SetProcessInformationCall set, ULONG flags) {
    PROCESS_POWER_THROTTLING_STATE state = {};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = flags;
    state.StateMask = 0;
    return set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state)) != FALSE;
}

template <class F>
F Lookup(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

ULONG KeepFullSpeed(SetProcessInformationCall set, GetProcessInformationCall get) {
    ULONG taken = 0;
    if (OptOut(set, kSpeed | kTimer)) taken = kSpeed | kTimer;
    else if (OptOut(set, kSpeed)) taken = kSpeed;

    PROCESS_POWER_THROTTLING_STATE now = {};
    now.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    if (get && get(GetCurrentProcess(), ProcessPowerThrottling, &now, sizeof(now)))
        return now.ControlMask & ~now.StateMask & (kSpeed | kTimer);
    return taken;
}

ULONG KeepFullSpeed() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto set = Lookup<SetProcessInformationCall>(kernel, "SetProcessInformation");
    return set ? KeepFullSpeed(set, Lookup<GetProcessInformationCall>(kernel, "GetProcessInformation")) : 0;
}
