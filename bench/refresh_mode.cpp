// Puts the first display of the X server (Xvfb) on a mode of the given refresh rate, at its size,
// made for the benchmark: an idle panel's wake-ups are measured at 60 and 240 Hz with it.
// usage: refresh_mode HERTZ
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s HERTZ\n", argv[0]);
        return 2;
    }
    const double hertz = std::atof(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const ::Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources || resources->ncrtc < 1 || resources->noutput < 1) return 1;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[0]);
    const unsigned w = crtc->width, h = crtc->height, hTotal = w + 200, vTotal = h + 40;
    const std::string name = "bench-" + std::string(argv[1]);
    XRRModeInfo info{};
    info.width = w;
    info.height = h;
    info.dotClock = static_cast<unsigned long>(hertz * hTotal * vTotal);
    info.hSyncStart = w + 8;
    info.hSyncEnd = w + 16;
    info.hTotal = hTotal;
    info.vSyncStart = h + 1;
    info.vSyncEnd = h + 2;
    info.vTotal = vTotal;
    info.name = const_cast<char*>(name.c_str());
    info.nameLength = static_cast<unsigned>(name.size());
    const RRMode mode = XRRCreateMode(display, root, &info);
    XRRAddOutputMode(display, resources->outputs[0], mode);
    const bool set = XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, crtc->x, crtc->y, mode,
                                      RR_Rotate_0, resources->outputs, 1) == RRSetConfigSuccess;
    XRRFreeCrtcInfo(crtc);
    XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    std::printf("%s\n", set ? "set" : "refused");
    return set ? 0 : 1;
}
