// The desktop's scale as the program reads it from the X resources and GDK_SCALE.
#include <gtest/gtest.h>

#include "host/linux/panel_scale.h"

TEST(PanelScale, AsTheDesktopsToolkitsReadIt) {
    struct Case {
        const char* what;
        const char* resources;  // the RESOURCE_MANAGER text; null: none
        const char* gdkScale;   // null: not set
        double scale;
    };
    const Case cases[] = {
        {"nothing said", nullptr, nullptr, 1.0},
        {"no Xft.dpi among the resources", "Xcursor.size:\t24\n", nullptr, 1.0},
        {"96 dpi", "Xft.dpi:\t96\n", nullptr, 1.0},
        {"200%: GNOME, KDE and Xfce write 192", "Xcursor.size:\t48\nXft.dpi:\t192\nXft.antialias:\t1\n", nullptr, 2.0},
        {"150%", "Xft.dpi: 144\n", nullptr, 1.5},
        {"125%, with a fraction", "Xft.dpi:\t120.0\n", nullptr, 1.25},
        {"a wildcard, as xrdb files write it", "*dpi:\t144\n", nullptr, 1.5},
        {"below 96: held at 1", "Xft.dpi:\t72\n", nullptr, 1.0},
        {"above 4: held at 4", "Xft.dpi:\t480\n", nullptr, 4.0},
        {"not a number", "Xft.dpi:\thigh\n", nullptr, 1.0},
        // GDK_SCALE as GTK reads it: once set it fixes the scale, the dpi aside.
        {"GDK_SCALE wins", "Xft.dpi:\t96\n", "2", 2.0},
        {"GDK_SCALE without resources", nullptr, "3", 3.0},
        {"GDK_SCALE above 4: held at 4", nullptr, "8", 4.0},
        {"GDK_SCALE far above 4: held at 4, not taken for unset", "Xft.dpi:\t96\n", "65", 4.0},
        {"GDK_SCALE past what a long holds", "Xft.dpi:\t96\n", "99999999999999999999999", 4.0},
        {"GDK_SCALE with a blank after it", "Xft.dpi:\t96\n", "2 ", 2.0},
        {"GDK_SCALE with blanks before it", nullptr, "  3", 3.0},
        {"GDK_SCALE with a fraction: its whole part", "Xft.dpi:\t144\n", "1.5", 1.0},
        {"GDK_SCALE 0: 1, the dpi aside", "Xft.dpi:\t192\n", "0", 1.0},
        {"GDK_SCALE empty: 1", "Xft.dpi:\t192\n", "", 1.0},
        {"GDK_SCALE not a number: 1", "Xft.dpi:\t192\n", "two", 1.0},
        {"GDK_SCALE below 0: held at 1", nullptr, "-2", 1.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScaleFromResources(c.resources, c.gdkScale), c.scale) << c.what;
}

TEST(PanelScale, LengthsOnTheDevice) {
    EXPECT_EQ(DevicePixels(420, 1.0), 420);
    EXPECT_EQ(DevicePixels(420, 1.5), 630);
    EXPECT_EQ(DevicePixels(200, 1.25), 250);
    EXPECT_EQ(DevicePixels(40, 2.0), 80);
    EXPECT_EQ(DevicePixels(35, 1.5), 53);  // 52.5, rounded half away from zero
}
