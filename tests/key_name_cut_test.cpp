// Key names cut to 15 characters, in UTF-8, never inside a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/key_name.h"
#include "support/repeat.h"

TEST(KeyNameCut, FifteenCharactersNeverSplit) {
    struct Case {
        const char* what;
        std::string in;
        int cap;
        std::string out;
    };
    const std::string ae = "\xC3\x9C";              // Ü, two bytes
    const std::string ef = "\xD0\xA4";              // Ф, two bytes
    const std::string euro = "\xE2\x82\xAC";        // €, three bytes
    const std::string clef = "\xF0\x9D\x84\x9E";    // U+1D11E, four bytes
    const Case cases[] = {
        {"a short name", "Shift", kKeyNameBytes, "Shift"},
        {"15 of 20 ASCII characters", "ABCDEFGHIJKLMNOPQRST", kKeyNameBytes, "ABCDEFGHIJKLMNO"},
        {"a letter of two bytes", ae, kKeyNameBytes, ae},
        {"Cyrillic", ef, kKeyNameBytes, ef},
        {"characters, not bytes: 20 two-byte letters cut at 15", Times(ae, 20), kKeyNameBytes, Times(ae, 15)},
        {"a four-byte character as the 15th", std::string(14, 'x') + clef + "yz", kKeyNameBytes,
         std::string(14, 'x') + clef},
        {"a four-byte character as the 16th is left out", std::string(15, 'x') + clef, kKeyNameBytes,
         std::string(15, 'x')},
        {"a buffer that ends inside a character: cut before it", "ab" + euro, 5, "ab"},
        {"the same buffer, the character fits", "a" + euro, 5, "a" + euro},
        {"a lone continuation byte ends the name", "ab\x80" "cd", kKeyNameBytes, "ab"},
        {"a truncated character ends the name", "ab\xE2\x82", kKeyNameBytes, "ab"},
        {"an overlong form is not a character", "a\xC0\xAF", kKeyNameBytes, "a"},
        {"a UTF-16 surrogate in UTF-8 is not a character", "a\xED\xA0\x80", kKeyNameBytes, "a"},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80", kKeyNameBytes, "a"},
    };
    for (const Case& c : cases) {
        char buf[kKeyNameBytes + 8];
        const int n = CopyKeyName(c.in.c_str(), buf, c.cap);
        EXPECT_EQ(std::string(buf), c.out) << c.what;
        EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.what;
        EXPECT_LE(Utf8Characters(buf), kKeyNameChars) << c.what;
    }
    char buf[4];
    EXPECT_EQ(CopyKeyName(nullptr, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(CopyKeyName("abc", buf, 0), 0) << "no room at all: nothing written";
}
