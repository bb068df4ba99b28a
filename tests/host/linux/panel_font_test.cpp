// The font the Linux panel draws with: a TrueType font of the system's, which must have the
// letters that key names come in (Latin with its accents, Cyrillic, Greek, Hebrew, Arabic).
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <string>

#include "host/panel_font.h"

TEST(PanelFont, HasTheLettersOfKeyNames) {
    const std::string file = FindPanelFontFile();
    ASSERT_FALSE(file.empty()) << "a TrueType font (the set-up installs fonts-dejavu-core)";
    std::printf("the panel's font: %s\n", file.c_str());
    int count = 0;
    FcPattern* font = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count);
    ASSERT_NE(font, nullptr) << file;
    FcCharSet* chars = nullptr;
    ASSERT_EQ(FcPatternGetCharSet(font, FC_CHARSET, 0, &chars), FcResultMatch);
    struct Letter {
        FcChar32 code;
        const char* what;
    };
    const Letter letters[] = {
        {'A', "A"}, {0xDC, "U with diaeresis"}, {0xC9, "E with acute"}, {0xD1, "N with tilde"},
        {0x15A, "S with acute (Polish)"}, {0x424, "Cyrillic EF"}, {0x416, "Cyrillic ZHE"},
        {0x404, "Ukrainian IE"}, {0x391, "Greek ALPHA"}, {0x3A9, "Greek OMEGA"}, {0x5E9, "Hebrew SHIN"},
        {0x627, "Arabic ALEF"},
    };
    for (const Letter& l : letters) EXPECT_TRUE(FcCharSetHasChar(chars, l.code)) << l.what;
    FcPatternDestroy(font);
}
