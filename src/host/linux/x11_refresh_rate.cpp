#include "host/linux/x11_refresh_rate.h"

#include <X11/extensions/Xrandr.h>

std::optional<double> X11RefreshRateAt(Display* display, int x, int y) {
    int eventBase, errorBase, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 2))
        return std::nullopt;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return std::nullopt;
    std::optional<double> rate;
    for (int c = 0; c < resources->ncrtc && !rate; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        if (!crtc) continue;
        const bool shows = crtc->mode != None && x >= crtc->x && y >= crtc->y &&
                           x < crtc->x + static_cast<int>(crtc->width) && y < crtc->y + static_cast<int>(crtc->height);
        for (int m = 0; shows && m < resources->nmode && !rate; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode)
                rate = ModeRefreshHz(mode.dotClock, mode.hTotal, mode.vTotal, mode.modeFlags & RR_Interlace,
                                     mode.modeFlags & RR_DoubleScan);
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return rate;
}

int X11FollowDisplayChanges(Display* display) {
    int eventBase, errorBase;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return -1;
    // The selection replaces the connection's own: SDL follows the outputs through it.
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    return eventBase;
}

bool X11IsDisplayChange(const XEvent& event, int eventBase) {
    if (eventBase < 0) return false;
    return event.type == eventBase + RRScreenChangeNotify || event.type == eventBase + RRNotify;
}
