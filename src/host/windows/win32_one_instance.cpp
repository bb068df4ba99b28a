#include "host/windows/win32_one_instance.h"

UINT ComeForwardMessage() {
    static const UINT message = RegisterWindowMessageW(L"Clicker.ComeForward");
    return message;
}

void ComeForward(HWND panel) {
    if (IsIconic(panel)) ShowWindow(panel, SW_RESTORE);
    SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(panel);
}

bool BecomeTheOnlyPanel() {
    // Never closed: the system closes it as the process ends.
    const HANDLE held = CreateMutexW(nullptr, FALSE, L"Local\\Clicker.Panel");
    if (!held || GetLastError() != ERROR_ALREADY_EXISTS) return true;  // no named objects: a panel anyway
    CloseHandle(held);
    // The running panel, once it has its window (a second start right after the first may find
    // none yet). Started by the user, this process may bring a window to the front: it lets the
    // running panel do so, which then comes forward itself.
    if (HWND running = FindWindowW(kPanelClassName, kPanelTitle)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(running, &pid);
        AllowSetForegroundWindow(pid);
        PostMessageW(running, ComeForwardMessage(), 0, 0);
    }
    return false;
}
