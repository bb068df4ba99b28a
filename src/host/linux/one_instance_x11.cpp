#include "host/linux/one_instance_x11.h"

#include <unistd.h>

#include <string>

namespace {

// The running panel to the front, as the desktop allows: the window manager asked to activate it
// (EWMH, as a pager asks: focus-stealing prevention lets that through), and where no window
// manager answers that (twm, none), mapped and raised.
void BringForward(Display* display, Window panel) {
    XEvent activate{};
    XClientMessageEvent& m = activate.xclient;
    m.type = ClientMessage;
    m.window = panel;
    m.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    m.format = 32;
    m.data.l[0] = 2;  // the request comes from a pager, in effect the user's
    m.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &activate);
    XMapRaised(display, panel);
    XSync(display, False);
}

}  // namespace

bool ClaimPanel(Display* display, Window panel) {
    const std::string name = "CLICKER_PANEL_U" + std::to_string(getuid());
    const Atom selection = XInternAtom(display, name.c_str(), False);
    XGrabServer(display);
    const Window running = XGetSelectionOwner(display, selection);
    if (running == None) XSetSelectionOwner(display, selection, panel, CurrentTime);
    XUngrabServer(display);
    XSync(display, False);
    if (running == None) return true;
    BringForward(display, running);
    return false;
}
