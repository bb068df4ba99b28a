// Key names as the panel shows them: UTF-8 (Dear ImGui draws UTF-8), at most 15 characters (as the
// Windows key-name call cuts them, and the hotkey button has room for), never cut inside one.
#pragma once

constexpr int kKeyNameChars = 15;
// A buffer that holds any name: 15 characters of up to four bytes each, and the zero.
constexpr int kKeyNameBytes = 4 * kKeyNameChars + 1;

// Copies the UTF-8 text into buf (cap bytes, zero-terminated), cut after kKeyNameChars characters
// or where the next one would not fit, and before a byte that does not begin a well-formed
// character. Returns the bytes written, the zero not counted.
int CopyKeyName(const char* utf8, char* buf, int cap);

// The characters (code points) of a well-formed UTF-8 text.
int Utf8Characters(const char* utf8);
