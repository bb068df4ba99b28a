// The refresh rate of the display under the panel, read through XRandR.
#include <gtest/gtest.h>

#include "host/linux/x11_refresh_rate.h"

#include <X11/extensions/Xrandr.h>

#include <cstring>
#include <functional>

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
    const ::Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->ncrtc, 1);
    ASSERT_GE(resources->noutput, 1);
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[0]);
    ASSERT_NE(crtc, nullptr);
    const RRMode original = crtc->mode;
    const int x = crtc->x, y = crtc->y;
    const unsigned w = crtc->width, h = crtc->height;
    XRRFreeCrtcInfo(crtc);
    unsigned long originalClock = 0;
    for (int m = 0; m < resources->nmode; ++m)
        if (resources->modes[m].id == original) originalClock = resources->modes[m].dotClock;
    if (originalClock != 0) {
        XRRFreeScreenResources(resources);
        XCloseDisplay(display);
        GTEST_SKIP() << "a real display, whose mode the test does not change; the test command runs on Xvfb";
    }

    // The display shows modes of known timings in turn, made for the test at its size.
    auto show = [&](RRMode mode) {
        return XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, x, y, mode, RR_Rotate_0,
                                resources->outputs, 1) == RRSetConfigSuccess;
    };
    auto make = [&](const char* name, unsigned long dotClock, unsigned hTotal, unsigned vTotal) {
        XRRModeInfo info{};
        info.width = w;
        info.height = h;
        info.dotClock = dotClock;
        info.hSyncStart = w + 8;
        info.hSyncEnd = w + 16;
        info.hTotal = hTotal;
        info.vSyncStart = h + 1;
        info.vSyncEnd = h + 2;
        info.vTotal = vTotal;
        info.name = const_cast<char*>(name);
        info.nameLength = static_cast<unsigned>(std::strlen(name));
        const RRMode mode = XRRCreateMode(display, root, &info);
        XRRAddOutputMode(display, resources->outputs[0], mode);
        return mode;
    };
    struct Case {
        const char* what;
        RRMode mode;
        double hertz;
    };
    const RRMode at60 = make("test-60", 148500000, 2200, 1125);
    const RRMode at144 = make("test-144", 586586000, 2720, 1497);
    // However the loop below ends (an assertion returns from the test at once), the display gets
    // its own mode back and the test's modes go.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        show(original);
        for (RRMode mode : {at60, at144}) {
            XRRDeleteOutputMode(display, resources->outputs[0], mode);
            XRRDestroyMode(display, mode);
        }
        XRRFreeScreenResources(resources);
        XCloseDisplay(display);
    }};
    const Case cases[] = {
        {"60 Hz", at60, 60.0},
        {"144 Hz", at144, 586586000.0 / (2720.0 * 1497)},
        {"the virtual display's own mode: no timings", original, 0.0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(show(c.mode)) << c.what;
        const std::optional<double> inside = X11RefreshRateAt(display, x + static_cast<int>(w) / 2,
                                                              y + static_cast<int>(h) / 2);
        ASSERT_TRUE(inside.has_value()) << c.what << ": the display shows the middle of the screen";
        EXPECT_DOUBLE_EQ(*inside, c.hertz) << c.what;
        EXPECT_EQ(X11RefreshRateAt(display, x + static_cast<int>(w) + 10, y), std::nullopt)
            << c.what << ": right of every display";
        EXPECT_EQ(X11RefreshRateAt(display, x - 10, y - 10), std::nullopt) << c.what << ": above and left of it";
    }
}
