#include "platform/key_name.h"

namespace {

// The length of the well-formed UTF-8 character at s, or 0 (none there, or malformed).
int CharacterLength(const unsigned char* s) {
    auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    const unsigned char c = s[0];
    if (c == 0) return 0;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return continuation(s[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!continuation(s[1]) || !continuation(s[2])) return 0;
        if (c == 0xE0 && s[1] < 0xA0) return 0;  // overlong
        if (c == 0xED && s[1] >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!continuation(s[1]) || !continuation(s[2]) || !continuation(s[3])) return 0;
        if (c == 0xF0 && s[1] < 0x90) return 0;  // overlong
        if (c == 0xF4 && s[1] >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

}  // namespace

int CopyKeyName(const char* utf8, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    int written = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    for (int chars = 0; chars < kKeyNameChars; ++chars) {
        const int n = CharacterLength(in);
        if (n == 0 || written + n > cap - 1) break;
        for (int i = 0; i < n; ++i) buf[written++] = static_cast<char>(in[i]);
        in += n;
    }
    buf[written] = '\0';
    return written;
}

int Utf8Characters(const char* utf8) {
    int chars = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    for (int n = CharacterLength(in); n > 0; n = CharacterLength(in)) {
        in += n;
        ++chars;
    }
    return chars;
}
