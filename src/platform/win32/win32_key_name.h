// Key names on Windows: the wide-character call, whose names are in the layout's own letters (a
// German layout's Ü, a Russian one's Ф), converted to the UTF-8 that the panel draws. The ANSI
// call would give them in the system's code page, which Dear ImGui cannot read.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The UTF-16 units the layer asks the system's call for: room for any key name it gives.
constexpr int kKeyNameUnits = 64;

// The name (UTF-16, zero-terminated, at most kKeyNameUnits units) as UTF-8 in buf (cap bytes), cut
// as every key name is (platform/key_name.h); the bytes written.
int KeyNameFromUtf16(const wchar_t* name, char* buf, int cap);

// The argument of GetKeyNameTextW for a code whose scan code is scan: the scan code in bits 16 to
// 23, and the extended-key bit (24) for the keys that the keyboard sends with the E0 prefix
// (Windows documents them: the arrows, Insert, Delete, Home, End, Page Up and Page Down, the right
// Ctrl and Alt, the keypad's divide, Num Lock, the Windows and menu keys). Without it Windows
// names them after the keypad's keys that share their scan codes ("Num 4" for Left) and the right
// Ctrl "Ctrl". The system's MapVirtualKeyW does not say which keys are extended everywhere (Wine
// gives Left as 0x4B, without the E0 that Windows gives), so the list decides.
LONG KeyNameArgument(int vk, UINT scan);

// The system's GetKeyNameTextW, which the layer's KeyNameText calls, or a stand-in for it: tests
// play a German or Russian Windows with one. Null: the system's again.
using KeyNameCall = int(WINAPI*)(LONG, LPWSTR, int);
void UseKeyNameCall(KeyNameCall call);
KeyNameCall CurrentKeyNameCall();
