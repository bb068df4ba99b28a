#include "host/linux/panel_icon_x11.h"

#include <X11/Xatom.h>

#include <iterator>
#include <vector>

#include "panel_icon_pixels.h"

void SetPanelIcon(Display* display, Window window) {
    // _NET_WM_ICON is CARDINAL data of format 32, which Xlib takes as one long per value: each
    // image's width and height, then its ARGB pixels, one image after another.
    const std::vector<unsigned long> data(std::begin(kPanelIconImages), std::end(kPanelIconImages));
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}
