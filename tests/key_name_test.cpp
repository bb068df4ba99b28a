// Key names from the real platform layer: X11 under Xvfb, Win32 under Wine.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "panel/keybind_button.h"
#include "platform/key_name.h"
#include "platform/platform.h"

TEST(KeyNames, NamesUnderTheActiveLayout) {
    ASSERT_EQ(Platform::Open(), nullptr);
    struct Case {
        int vk;
        const char* name;
    };
#ifdef _WIN32
    const Case cases[] = {{'A', "A"}, {'Z', "Z"}, {'5', "5"}, {0x70, "F1"}, {0x10, "Shift"}};
#else
    const Case cases[] = {{'A', "A"}, {'Z', "Z"}, {'5', "5"}, {0x70, "F1"}, {0x10, "Shift"},
                          {0x20, "Space"}, {0x1B, "Esc"}, {0x0D, "Enter"}, {0xBC, ","}, {0x61, "Num 1"}};
#endif
    for (const Case& c : cases) EXPECT_STREQ(GetKeyName(c.vk), c.name) << c.vk;
    // Names the systems spell their own way ("Space" on Windows, "space" under Wine).
    for (int vk : {0x20, 0x1B, 0x0D, 0x25, 0xA2}) {
        const std::string name = GetKeyName(vk);
        EXPECT_NE(name, "Key " + std::to_string(vk)) << vk;
        EXPECT_FALSE(name.empty()) << vk;
    }
}

TEST(KeyNames, CodesWithoutAKeyFallBackToTheirNumber) {
    ASSERT_EQ(Platform::Open(), nullptr);
    for (int vk : {1, 2, 7, 0xFF, 256, -1, INT_MIN}) {
        EXPECT_EQ(std::string(GetKeyName(vk)), "Key " + std::to_string(vk)) << vk;
    }
}

TEST(KeyNames, EveryIntGivesAtMostFifteenCharacters) {
    ASSERT_EQ(Platform::Open(), nullptr);
    auto check = [](int vk) {
        const char* name = GetKeyName(vk);
        ASSERT_NE(name, nullptr);
        EXPECT_LE(Utf8Characters(name), kKeyNameChars) << vk;
        char copy[kKeyNameBytes];
        CopyKeyName(name, copy, sizeof copy);
        EXPECT_STREQ(copy, name) << vk << ": well-formed UTF-8, and no longer than a name may be";
        EXPECT_GT(std::strlen(name), 0u) << vk;
    };
    for (int vk = -300; vk <= 600; ++vk) check(vk);
    for (int vk : {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 65535, 65536}) check(vk);
}
