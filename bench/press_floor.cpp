// The floor of the first click after a press: a client that does nothing but wait for the raw
// press of the left button on the root (XInput 2, as the program follows it) and send the window
// a press at once. Prints "ready" once it waits.
// usage: press_floor WINDOW
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    int opcode = 0, event = 0, error = 0;
    if (argc < 2 || !d || !XQueryExtension(d, "XInputExtension", &opcode, &event, &error)) return 1;
    const Window target = std::strtoul(argv[1], nullptr, 0);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
    XFlush(d);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, -1);
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != GenericEvent || e.xcookie.extension != opcode || !XGetEventData(d, &e.xcookie)) continue;
            if (e.xcookie.evtype == XI_RawButtonPress && static_cast<XIRawEvent*>(e.xcookie.data)->detail == 1) {
                XEvent press{};
                press.xbutton.type = ButtonPress;
                press.xbutton.window = target;
                press.xbutton.button = Button1;
                press.xbutton.same_screen = True;
                XSendEvent(d, target, False, ButtonPressMask, &press);
                XFlush(d);
            }
            XFreeEventData(d, &e.xcookie);
        }
    }
}
