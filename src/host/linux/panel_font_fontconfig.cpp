#include <fontconfig/fontconfig.h>

#include <cstring>

#include "host/panel_font.h"

namespace {

// The best TrueType match for a family name; with exactFamily, only a face of that family.
std::string Match(const char* family, bool exactFamily) {
    std::string file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return file;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts && i < fonts->nfont && file.empty(); ++i) {
        FcChar8 *path = nullptr, *format = nullptr, *name = nullptr;
        FcPattern* font = fonts->fonts[i];
        if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) continue;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        if (exactFamily && (FcPatternGetString(font, FC_FAMILY, 0, &name) != FcResultMatch ||
                            std::strcmp(reinterpret_cast<const char*>(name), family) != 0))
            break;  // the best match is another family: Segoe UI is not installed
        file = reinterpret_cast<const char*>(path);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::string FindPanelFontFile() {
    if (!FcInit()) return {};
    std::string file = Match("Segoe UI", true);
    if (file.empty()) file = Match("sans-serif", false);
    return file;
}
