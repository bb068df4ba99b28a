#include "host/windows/win32_message_wait.h"

Woken WaitForMessageOrWake(MessageWait& wait, HANDLE wake, DWORD ms) {
    DWORD got = wait.call(1, &wake, ms, wait.kinds, MWMO_INPUTAVAILABLE);
    if (got == WAIT_FAILED && GetLastError() == ERROR_INVALID_PARAMETER && (wait.kinds & kInputSinceWindows8)) {
        wait.kinds &= ~kInputSinceWindows8;  // Windows 7
        got = wait.call(1, &wake, ms, wait.kinds, MWMO_INPUTAVAILABLE);
    }
    switch (got) {
        case WAIT_OBJECT_0:
            return Woken::Wake;
        case WAIT_OBJECT_0 + 1:
            return Woken::Message;
        case WAIT_TIMEOUT:
            return Woken::TimedOut;
        default:
            WaitForSingleObject(wake, ms < kFailedWaitMs ? ms : kFailedWaitMs);
            return Woken::Failed;
    }
}
