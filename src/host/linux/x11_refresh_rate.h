// The refresh rate of the display under the panel on X11, read through XRandR: SDL reports the
// rate of the mode it found at start and does not follow a change of mode.
#pragma once

#include <X11/Xlib.h>

#include <optional>

// A mode's refresh rate from its timings: the pixel clock over the pixels of a whole frame; an
// interlaced mode shows twice as many frames, a double-scanned one half as many. 0 where the
// timings are empty, as on a virtual display.
inline double ModeRefreshHz(unsigned long dotClock, unsigned hTotal, unsigned vTotal, bool interlace,
                            bool doubleScan) {
    if (dotClock == 0 || hTotal == 0 || vTotal == 0) return 0.0;
    double frames = static_cast<double>(dotClock) / (static_cast<double>(hTotal) * vTotal);
    if (interlace) frames *= 2.0;
    if (doubleScan) frames /= 2.0;
    return frames;
}

// The rate of the mode of the display (CRTC) that shows the root point (x, y); none where no
// display shows it or the server has no XRandR 1.2.
std::optional<double> X11RefreshRateAt(Display* display, int x, int y);

// Asks for XRandR's notices of changed modes and displays on the root, with those that SDL asked
// for on the same connection; the event number of the notices, or -1.
int X11FollowDisplayChanges(Display* display);

// Whether an event of that connection tells of a changed mode or display.
bool X11IsDisplayChange(const XEvent& event, int eventBase);
