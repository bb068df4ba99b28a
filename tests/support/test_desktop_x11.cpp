#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "test_desktop.h"

namespace TestDesktop {

namespace {
Display* g_display = nullptr;
std::vector<Received> g_all;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string Describe(const XButtonEvent& b) {
    char text[128];
    std::snprintf(text, sizeof text, "button=%u x=%d y=%d state=0x%x send_event=%d same_screen=%d",
                  b.button, b.x, b.y, b.state, b.send_event ? 1 : 0, b.same_screen ? 1 : 0);
    return text;
}
}  // namespace

std::string ExpectedPressDetail() { return "button=1 x=0 y=0 state=0x0 send_event=1 same_screen=1"; }
std::string ExpectedReleaseDetail() {
    return "button=1 x=0 y=0 state=0x100 send_event=1 same_screen=1";
}

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Open() {
    if (!g_display) g_display = XOpenDisplay(nullptr);
    if (g_display) XSetErrorHandler(IgnoreErrors);
    return g_display != nullptr;
}

void Close() {
    if (g_display) XCloseDisplay(g_display);
    g_display = nullptr;
    g_all.clear();
}

namespace {

::Window CreateWindow(const char* className, const char* instanceName, int x, int y, int w, int h) {
    const int screen = DefaultScreen(g_display);
    XSetWindowAttributes attrs{};
    attrs.background_pixel = WhitePixel(g_display, screen);
    attrs.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    const ::Window win = XCreateWindow(g_display, RootWindow(g_display, screen), x, y, w, h, 0,
                                       CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel | CWEventMask, &attrs);
    XClassHint hint;
    hint.res_name = const_cast<char*>(instanceName);
    hint.res_class = const_cast<char*>(className);
    XSetClassHint(g_display, win, &hint);
    XStoreName(g_display, win, className);
    return win;
}

}  // namespace

Platform::Window OpenWindowUnmapped(const char* className, const char* instanceName, int x, int y, int w, int h) {
    const ::Window win = CreateWindow(className, instanceName, x, y, w, h);
    XMapRaised(g_display, win);
    XSync(g_display, False);
    return win;
}

bool GrabKeyboardAtMap(Platform::Window window, int seconds) {
    // The grab answers GrabNotViewable until the window manager has mapped the window (and its
    // frame), and AlreadyGrabbed while another client holds the keyboard: asked again at once,
    // it comes as soon as either is done.
    const int64_t end = NowUs() + int64_t{seconds} * 1000000;
    while (NowUs() < end) {
        const int answer = XGrabKeyboard(g_display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (answer == GrabSuccess) {
            XSync(g_display, False);
            return true;
        }
        if (answer != GrabNotViewable) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

Platform::Window OpenWindow(const char* className, const char* instanceName, int x, int y,
                              int w, int h) {
    const ::Window win = CreateWindow(className, instanceName, x, y, w, h);
    // Wait until it is mapped, so that focus and pointer can go to it; a window manager that is
    // still starting may drop the first request.
    for (int i = 0; i < 600; ++i) {
        if (i % 100 == 0) {
            XMapRaised(g_display, win);
            XSync(g_display, False);
        }
        XWindowAttributes wa;
        if (XGetWindowAttributes(g_display, win, &wa) && wa.map_state == IsViewable) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return win;
}

Platform::Window OpenChildWindow(Platform::Window parent, int x, int y, int w, int h) {
    const ::Window child = XCreateSimpleWindow(g_display, parent, x, y, static_cast<unsigned>(w),
                                               static_cast<unsigned>(h), 0, 0, 0x808080);
    XSelectInput(g_display, child, ButtonPressMask | ButtonReleaseMask);  // takes the pointer's presses
    XMapWindow(g_display, child);
    XSync(g_display, False);
    return child;
}

void CloseWindow(Platform::Window window) {
    XDestroyWindow(g_display, window);
    XSync(g_display, False);
}

void Focus(Platform::Window window) {
    XRaiseWindow(g_display, window);
    XSetInputFocus(g_display, window, RevertToPointerRoot, CurrentTime);
    XSync(g_display, False);
}

void MovePointer(int x, int y) {
    XTestFakeMotionEvent(g_display, DefaultScreen(g_display), x, y, CurrentTime);
    XSync(g_display, False);
}

void PointAt(Platform::Window window) {
    XWindowAttributes a;
    int x, y;
    ::Window child;
    if (!XGetWindowAttributes(g_display, window, &a) ||
        !XTranslateCoordinates(g_display, window, DefaultRootWindow(g_display), a.width / 2, a.height / 2, &x, &y, &child))
        return;
    MovePointer(x, y);
}

void SwapButtons(bool swapped) {
    unsigned char map[256];
    const int count = XGetPointerMapping(g_display, map, sizeof map);
    for (int i = 0; i < count; ++i) map[i] = static_cast<unsigned char>(i + 1);
    if (swapped && count >= 3) std::swap(map[0], map[2]);
    // The server refuses a new mapping while a button it changes is down (MappingBusy).
    for (int tries = 0; tries < 100 && XSetPointerMapping(g_display, map, count) == MappingBusy; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XSync(g_display, False);
}

void SwapDeviceButtons(bool swapped) {
    // The device behind XTest's presses.
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(g_display, XIAllDevices, &count);
    int id = 0;
    for (int i = 0; i < count && !id; ++i)
        if (devices[i].use == XISlavePointer && std::strstr(devices[i].name, "XTEST")) id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    XDevice* device = id ? XOpenDevice(g_display, static_cast<XID>(id)) : nullptr;
    if (!device) return;
    unsigned char map[256];
    const int length = XGetDeviceButtonMapping(g_display, device, map, sizeof map);
    for (int i = 0; i < length; ++i) map[i] = static_cast<unsigned char>(i + 1);
    if (swapped && length >= 3) std::swap(map[0], map[2]);
    for (int tries = 0; tries < 100 && XSetDeviceButtonMapping(g_display, device, map, length) == MappingBusy; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XCloseDevice(g_display, device);
    XSync(g_display, False);
}

void SetButton(int vk, bool down) {
    const int button = vk == 1 ? 1 : vk == 2 ? 3 : vk == 4 ? 2 : vk == 5 ? 8 : vk == 6 ? 9 : 0;
    if (!button) return;
    XTestFakeButtonEvent(g_display, button, down, CurrentTime);
    XSync(g_display, False);
}

void SetKey(int vk, bool down) {
    KeySym sym = NoSymbol;
    if (vk >= 'A' && vk <= 'Z') sym = XK_a + (vk - 'A');
    else if (vk >= 0x70 && vk <= 0x87) sym = XK_F1 + (vk - 0x70);
    else if (vk == 0x10 || vk == 0xA0) sym = XK_Shift_L;
    else if (vk == 0xA1) sym = XK_Shift_R;
    else if (vk == 0x11 || vk == 0xA2) sym = XK_Control_L;
    else if (vk == 0xA3) sym = XK_Control_R;
    else if (vk == 0x12 || vk == 0xA4) sym = XK_Alt_L;
    else if (vk == 0x1B) sym = XK_Escape;
    else if (vk == 0x2E) sym = XK_Delete;
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(g_display, sym);
    if (!code) return;
    XTestFakeKeyEvent(g_display, code, down, CurrentTime);
    XSync(g_display, False);
}

bool ConfinePointer(Platform::Window window) {
    const bool ok = XGrabPointer(g_display, window, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                                 GrabModeAsync, window, None, CurrentTime) == GrabSuccess;
    XSync(g_display, False);
    return ok;
}

void SetRootWindowList(const char* property, const std::vector<Platform::Window>& windows) {
    const Atom atom = XInternAtom(g_display, property, False);
    const ::Window root = DefaultRootWindow(g_display);
    if (windows.empty()) {
        XDeleteProperty(g_display, root, atom);
    } else {
        std::vector<unsigned long> ids(windows.begin(), windows.end());
        XChangeProperty(g_display, root, atom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(ids.data()), static_cast<int>(ids.size()));
    }
    XSync(g_display, False);
}

const std::vector<Received>& AllReceived() { return g_all; }

std::vector<Received> Pump(int ms) {
    const size_t first = g_all.size();
    const int64_t end = NowUs() + int64_t{ms} * 1000;
    for (int64_t now = NowUs(); now < end; now = NowUs()) {
        // Wait on the connection, so that each message is stamped as it arrives.
        if (!XPending(g_display)) {
            pollfd fd{ConnectionNumber(g_display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>((end - now + 999) / 1000));
        }
        while (XPending(g_display)) {
            XEvent ev;
            XNextEvent(g_display, &ev);
            if ((ev.type == ButtonPress || ev.type == ButtonRelease) && ev.xbutton.button == Button1)
                g_all.push_back({ev.xbutton.window, ev.type == ButtonPress, Describe(ev.xbutton), NowUs(),
                                 !ev.xbutton.send_event});
        }
    }
    return {g_all.begin() + static_cast<std::ptrdiff_t>(first), g_all.end()};
}

}  // namespace TestDesktop
