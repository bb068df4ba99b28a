// Key names on Windows: the wide-character call's names, converted to UTF-8 and cut to 15
// characters without splitting one; and the names of the system the tests run on.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "platform/key_name.h"
#include "platform/platform.h"
#include "platform/win32_key_name.h"
#include "support/repeat.h"

TEST(Win32KeyNames, FromUtf16ToUtf8CutByCharacters) {
    struct Case {
        const char* what;
        std::wstring name;
        std::string utf8;
    };
    const Case cases[] = {
        {"plain", L"Shift", "Shift"},
        {"German", L"\u00DC", "\xC3\x9C"},
        {"French", L"\u00C9", "\xC3\x89"},
        {"Spanish", L"\u00D1", "\xC3\x91"},
        {"Russian", L"\u0424", "\xD0\xA4"},
        {"a German word", L"UMSCHALT RECHTS", "UMSCHALT RECHTS"},
        {"20 letters cut at 15", L"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
        {"20 two-byte letters cut at 15, not at 15 bytes", std::wstring(20, L'\u00E4'), Times("\xC3\xA4", 15)},
        {"a character of two UTF-16 units (four UTF-8 bytes) as the 15th",
         std::wstring(14, L'x') + L"\U0001D11E" + L"yz", std::string(14, 'x') + "\xF0\x9D\x84\x9E"},
        {"the same as the 16th: left out whole", std::wstring(15, L'x') + L"\U0001D11E", std::string(15, 'x')},
        {"empty", L"", ""},
    };
    for (const Case& c : cases) {
        char buf[kKeyNameBytes];
        const int n = KeyNameFromUtf16(c.name.c_str(), buf, sizeof buf);
        EXPECT_EQ(std::string(buf), c.utf8) << c.what;
        EXPECT_EQ(n, static_cast<int>(c.utf8.size())) << c.what;
    }
    // A lone surrogate, which no well-formed name has: what comes out is still well-formed.
    char buf[kKeyNameBytes], copy[kKeyNameBytes];
    KeyNameFromUtf16(L"a\xD800z", buf, sizeof buf);
    CopyKeyName(buf, copy, sizeof copy);
    EXPECT_STREQ(copy, buf);
    EXPECT_EQ(buf[0], 'a');
}

namespace {

// A German Windows, as its keyboard layout names keys (in the layout's own letters: Ü where the
// US layout has [, Ö and Ä beside it, UMSCHALT for Shift), and a key named in a letter above
// U+FFFF, which UTF-16 writes as two units.
int WINAPI German(LONG data, LPWSTR out, int cap) {
    const wchar_t* name = nullptr;
    switch ((data >> 16) & 0xFF) {
        case 0x1A: name = L"\u00DC"; break;
        case 0x27: name = L"\u00D6"; break;
        case 0x28: name = L"\u00C4"; break;
        case 0x2A: name = L"UMSCHALT"; break;
        case 0x1E: name = L"A"; break;
        case 0x3B: name = L"\U0001D11E\U0001D11E"; break;
        default: return 0;
    }
    const int n = static_cast<int>(wcslen(name));
    if (n + 1 > cap) return 0;
    wcscpy(out, name);
    return n;
}

}  // namespace

// The layer's names come from the wide-character call, as UTF-8: what the panel shows for a
// German user's keys.
TEST(Win32KeyNames, TheLayerNamesKeysInTheLayoutsLetters) {
    UseKeyNameCall(German);
    struct Case {
        int vk;
        const char* name;
    };
    const Case cases[] = {
        {0xDB, "\xC3\x9C"}, {0xBA, "\xC3\x96"}, {0xDE, "\xC3\x84"}, {0x10, "UMSCHALT"}, {'A', "A"},
        {0x70, "\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E"},  // F1, named here in two letters of four bytes
    };
    for (const Case& c : cases) {
        char buf[kKeyNameBytes];
        Platform::KeyNameText(c.vk, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name) << c.vk;
    }
    UseKeyNameCall(nullptr);
}

// The system's own names (Wine's, under the X server's layout): UTF-8 that the panel can draw.
TEST(Win32KeyNames, TheSystemsNamesAreUtf8) {
    for (int vk = 3; vk <= 254; ++vk) {
        char buf[kKeyNameBytes], copy[kKeyNameBytes];
        if (Platform::KeyNameText(vk, buf, sizeof buf) == 0) continue;
        CopyKeyName(buf, copy, sizeof copy);
        EXPECT_STREQ(copy, buf) << vk;
    }
}
