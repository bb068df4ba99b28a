#include "platform/win32_key_name.h"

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

namespace {
KeyNameCall g_keyNameCall = nullptr;
}  // namespace

void UseKeyNameCall(KeyNameCall call) { g_keyNameCall = call; }

KeyNameCall CurrentKeyNameCall() { return g_keyNameCall ? g_keyNameCall : GetKeyNameTextW; }
