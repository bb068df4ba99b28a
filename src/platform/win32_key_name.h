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

// The system's GetKeyNameTextW, which the layer's KeyNameText calls, or a stand-in for it: tests
// play a German or Russian Windows with one. Null: the system's again.
using KeyNameCall = int(WINAPI*)(LONG, LPWSTR, int);
void UseKeyNameCall(KeyNameCall call);
KeyNameCall CurrentKeyNameCall();
