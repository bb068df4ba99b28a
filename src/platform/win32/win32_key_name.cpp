#include "platform/win32/win32_key_name.h"

#include "platform/key_name.h"

int KeyNameFromUtf16(const wchar_t* name, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (!name) return 0;
    // Whole, then cut by characters: a name of more than 15 UTF-16 units may still be 15
    // characters (two units make one above U+FFFF).
    char whole[4 * kKeyNameUnits + 1];
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, whole, sizeof whole, nullptr, nullptr);
    if (n <= 0) return 0;
    return CopyKeyName(whole, buf, cap);
}

LONG KeyNameArgument(int vk, UINT scan) {
    LONG argument = static_cast<LONG>(scan & 0xFF) << 16;
    switch (vk) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
        case VK_INSERT: case VK_DELETE:
        case VK_RCONTROL: case VK_RMENU:
        case VK_DIVIDE: case VK_NUMLOCK:
        case VK_LWIN: case VK_RWIN: case VK_APPS:
            argument |= 1L << 24;
            break;
        default:
            break;
    }
    return argument;
}

namespace {
KeyNameCall g_keyNameCall = nullptr;
}  // namespace

void UseKeyNameCall(KeyNameCall call) { g_keyNameCall = call; }

KeyNameCall CurrentKeyNameCall() { return g_keyNameCall ? g_keyNameCall : GetKeyNameTextW; }
