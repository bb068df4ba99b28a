#include "platform/win32_power.h"

#include <initializer_list>

ULONG KeepFullSpeed(SetProcessInformationCall set) {
    ULONG taken = 0;
    for (ULONG flag : {PROCESS_POWER_THROTTLING_EXECUTION_SPEED, PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION}) {
        PROCESS_POWER_THROTTLING_STATE state = {};
        state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
        state.ControlMask = flag;  // controlled, and off: the state mask holds no flag
        state.StateMask = 0;
        if (set(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state))) taken |= flag;
    }
    return taken;
}

ULONG KeepFullSpeed() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    auto set = kernel ? reinterpret_cast<SetProcessInformationCall>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "SetProcessInformation")))
                      : nullptr;
    return set ? KeepFullSpeed(set) : 0;
}
