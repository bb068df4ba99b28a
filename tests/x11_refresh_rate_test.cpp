// The refresh rate of the display under the panel, read through XRandR.
#include <gtest/gtest.h>

#include "host/x11_refresh_rate.h"

TEST(X11RefreshRate, FromTheModesTimings) {
    struct Case {
        const char* what;
        unsigned long dotClock;
        unsigned hTotal, vTotal;
        bool interlace, doubleScan;
        double hertz;
    };
    const Case cases[] = {
        {"1920x1080 at 60 Hz", 148500000, 2200, 1125, false, false, 60.0},
        {"the same at 59.94 Hz", 148351648, 2200, 1125, false, false, 148351648.0 / (2200.0 * 1125)},
        {"2560x1440 at 144 Hz", 586586000, 2720, 1497, false, false, 586586000.0 / (2720.0 * 1497)},
        {"1080i: two fields a frame", 74250000, 2200, 1125, true, false, 60.0},
        {"320x240 double-scanned", 25175000, 800, 525, false, true, 25175000.0 / (800.0 * 525) / 2},
        {"a virtual display's empty timings", 0, 0, 0, false, false, 0.0},
        {"no clock", 0, 2200, 1125, false, false, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ModeRefreshHz(c.dotClock, c.hTotal, c.vTotal, c.interlace, c.doubleScan), c.hertz) << c.what;
}

TEST(X11RefreshRate, OfTheDisplayThatShowsAPoint) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const int w = DisplayWidth(display, DefaultScreen(display)), h = DisplayHeight(display, DefaultScreen(display));
    const std::optional<double> inside = X11RefreshRateAt(display, w / 2, h / 2);
    ASSERT_TRUE(inside.has_value()) << "the server's display shows the middle of the screen";
    EXPECT_GE(*inside, 0.0);
    EXPECT_EQ(X11RefreshRateAt(display, w + 10, h / 2), std::nullopt) << "right of every display";
    EXPECT_EQ(X11RefreshRateAt(display, -10, -10), std::nullopt) << "above and left of every display";
    XCloseDisplay(display);
}
