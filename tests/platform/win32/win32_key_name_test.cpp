// Key names on Windows: the wide-character call's names, converted to UTF-8 and cut to 15
// characters without splitting one; and the names of the system the tests run on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "platform/key_name.h"
#include "platform/platform.h"
#include "platform/win32/win32_key_name.h"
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

namespace {

// A US English Windows, as it names the keys that share a scan code with a keypad key: the keypad
// key without the extended-key bit (24), the other key with it. The keys that have no such twin
// are named alike either way, but what each was asked with is kept.
struct Asked {
    int scan;
    bool extended;
};
std::vector<Asked> g_asked;

int WINAPI UsEnglish(LONG data, LPWSTR out, int cap) {
    const int scan = (data >> 16) & 0xFF;
    const bool extended = (data >> 24) & 1;
    g_asked.push_back({scan, extended});
    struct Name {
        int scan;
        const wchar_t *plain, *extended;
    };
    static const Name kNames[] = {
        {0x4B, L"Num 4", L"Left"},      {0x4D, L"Num 6", L"Right"},     {0x48, L"Num 8", L"Up"},
        {0x50, L"Num 2", L"Down"},      {0x52, L"Num 0", L"Insert"},    {0x53, L"Num Del", L"Delete"},
        {0x47, L"Num 7", L"Home"},      {0x4F, L"Num 1", L"End"},       {0x49, L"Num 9", L"Page Up"},
        {0x51, L"Num 3", L"Page Down"}, {0x1D, L"Ctrl", L"Right Ctrl"}, {0x38, L"Alt", L"Right Alt"},
        {0x35, L"/", L"Num /"},         {0x45, L"Pause", L"Num Lock"},  {0x1E, L"A", L"A"},
        {0x2C, L"Z", L"Z"},             {0x3B, L"F1", L"F1"},           {0x58, L"F12", L"F12"},
    };
    for (const Name& n : kNames) {
        if (n.scan != scan) continue;
        const wchar_t* name = extended ? n.extended : n.plain;
        const int length = static_cast<int>(wcslen(name));
        if (length + 1 > cap) return 0;
        wcscpy(out, name);
        return length;
    }
    return 0;
}

}  // namespace

// The keys that the keyboard sends with the E0 prefix are named as themselves, not after the
// keypad's keys or the left Ctrl; the others are asked as before, without the extended-key bit.
TEST(Win32KeyNames, ExtendedKeysGetTheirOwnNames) {
    UseKeyNameCall(UsEnglish);
    struct Case {
        int vk;
        const char* name;
        bool extended;
    };
    const Case cases[] = {
        {VK_LEFT, "Left", true},      {VK_RIGHT, "Right", true},   {VK_UP, "Up", true},
        {VK_DOWN, "Down", true},      {VK_INSERT, "Insert", true}, {VK_DELETE, "Delete", true},
        {VK_HOME, "Home", true},      {VK_END, "End", true},       {VK_PRIOR, "Page Up", true},
        {VK_NEXT, "Page Down", true}, {VK_RCONTROL, "Right Ctrl", true},
        {VK_LCONTROL, "Ctrl", false}, {VK_CONTROL, "Ctrl", false},
        {'A', "A", false},            {'Z', "Z", false},           {VK_F1, "F1", false}, {VK_F12, "F12", false},
    };
    for (const Case& c : cases) {
        g_asked.clear();
        char buf[kKeyNameBytes];
        Platform::KeyNameText(c.vk, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name) << "code " << c.vk;
        ASSERT_EQ(g_asked.size(), 1u) << "code " << c.vk;
        EXPECT_EQ(g_asked[0].extended, c.extended) << "code " << c.vk << ": the extended-key bit";
    }
    UseKeyNameCall(nullptr);
}

// The argument itself, for the keys whose scan codes the system's table may not give as Windows
// does: the documented extended keys have bit 24, and nothing but the scan code otherwise.
TEST(Win32KeyNames, TheArgumentCarriesTheExtendedKeyBitForTheDocumentedKeys) {
    const int extended[] = {VK_PRIOR, VK_NEXT, VK_END,      VK_HOME,  VK_LEFT,    VK_UP,  VK_RIGHT, VK_DOWN, VK_INSERT,
                            VK_DELETE, VK_RCONTROL, VK_RMENU, VK_DIVIDE, VK_NUMLOCK, VK_LWIN, VK_RWIN, VK_APPS};
    for (int vk = 0; vk < 256; ++vk) {
        const bool listed = std::find(std::begin(extended), std::end(extended), vk) != std::end(extended);
        EXPECT_EQ(KeyNameArgument(vk, 0x4B), 0x4BL << 16 | (listed ? 1L << 24 : 0)) << "code " << vk;
    }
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
