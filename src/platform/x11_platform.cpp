// The platform layer on X11. Each thread that calls it gets its own display connection, so the
// click thread never shares one with the user interface.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/platform.h"

namespace {

// Virtual-key code to key symbols: a generic modifier code is down when either hand's key is.
struct KeyMapping {
    int vk;
    KeySym syms[2];
};

constexpr KeyMapping kKeyMappings[] = {
    {0x03, {XK_Cancel}}, {0x08, {XK_BackSpace}}, {0x09, {XK_Tab}}, {0x0C, {XK_Clear}},
    {0x0D, {XK_Return, XK_KP_Enter}}, {0x10, {XK_Shift_L, XK_Shift_R}},
    {0x11, {XK_Control_L, XK_Control_R}}, {0x12, {XK_Alt_L, XK_Alt_R}}, {0x13, {XK_Pause}},
    {0x14, {XK_Caps_Lock}}, {0x1B, {XK_Escape}}, {0x20, {XK_space}}, {0x21, {XK_Prior}},
    {0x22, {XK_Next}}, {0x23, {XK_End}}, {0x24, {XK_Home}}, {0x25, {XK_Left}}, {0x26, {XK_Up}},
    {0x27, {XK_Right}}, {0x28, {XK_Down}}, {0x29, {XK_Select}}, {0x2A, {XK_Print}},
    {0x2B, {XK_Execute}}, {0x2C, {XK_Print}}, {0x2D, {XK_Insert}}, {0x2E, {XK_Delete}},
    {0x2F, {XK_Help}}, {0x5B, {XK_Super_L}}, {0x5C, {XK_Super_R}}, {0x5D, {XK_Menu}},
    {0x6A, {XK_KP_Multiply}}, {0x6B, {XK_KP_Add}}, {0x6C, {XK_KP_Separator}},
    {0x6D, {XK_KP_Subtract}}, {0x6E, {XK_KP_Decimal}}, {0x6F, {XK_KP_Divide}},
    {0x90, {XK_Num_Lock}}, {0x91, {XK_Scroll_Lock}}, {0xA0, {XK_Shift_L}}, {0xA1, {XK_Shift_R}},
    {0xA2, {XK_Control_L}}, {0xA3, {XK_Control_R}}, {0xA4, {XK_Alt_L}}, {0xA5, {XK_Alt_R}},
    {0xA6, {XF86XK_Back}}, {0xA7, {XF86XK_Forward}}, {0xA8, {XF86XK_Refresh}},
    {0xA9, {XF86XK_Stop}}, {0xAA, {XF86XK_Search}}, {0xAB, {XF86XK_Favorites}},
    {0xAC, {XF86XK_HomePage}}, {0xAD, {XF86XK_AudioMute}}, {0xAE, {XF86XK_AudioLowerVolume}},
    {0xAF, {XF86XK_AudioRaiseVolume}}, {0xB0, {XF86XK_AudioNext}}, {0xB1, {XF86XK_AudioPrev}},
    {0xB2, {XF86XK_AudioStop}}, {0xB3, {XF86XK_AudioPlay}}, {0xB4, {XF86XK_Mail}},
    {0xB5, {XF86XK_AudioMedia}}, {0xB6, {XF86XK_Launch0}}, {0xB7, {XF86XK_Launch1}},
    {0xBA, {XK_semicolon}}, {0xBB, {XK_equal}}, {0xBC, {XK_comma}}, {0xBD, {XK_minus}},
    {0xBE, {XK_period}}, {0xBF, {XK_slash}}, {0xC0, {XK_grave}}, {0xDB, {XK_bracketleft}},
    {0xDC, {XK_backslash}}, {0xDD, {XK_bracketright}}, {0xDE, {XK_apostrophe}},
    {0xE2, {XK_less}},
};

// The X button behind each mouse code: left, right, (3 is not a button), middle, side, side.
int XButtonOf(int vk) {
    switch (vk) {
        case 0x01: return 1;
        case 0x02: return 3;
        case 0x04: return 2;
        case 0x05: return 8;
        case 0x06: return 9;
        default: return 0;
    }
}

KeySym PrimaryKeySym(int vk) {
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    return NoSymbol;
}

struct Connection {
    Display* display = nullptr;
    bool tried = false;
    bool hasXi2 = false;
    int pointer = 0;  // the master pointer device, under XInput 2
    Atom netActiveWindow = None;
    Atom netClientListStacking = None;
    KeyCode keycodes[256][2] = {};  // per virtual-key code, up to two keys
    ~Connection() {
        if (display) XCloseDisplay(display);
    }
};

thread_local Connection t_conn;

// The layer's own connections report their errors (a window gone between two requests) here
// and carry on; anyone else's go to the handler that was there before.
std::atomic<XErrorHandler> g_previousHandler{nullptr};
constexpr int kMaxOwnDisplays = 16;
std::atomic<Display*> g_ownDisplays[kMaxOwnDisplays];

int OnXError(Display* display, XErrorEvent* error) {
    for (auto& own : g_ownDisplays)
        if (own.load() == display) return 0;
    XErrorHandler previous = g_previousHandler.load();
    return previous ? previous(display, error) : 0;
}

void RegisterDisplay(Display* display) {
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = XSetErrorHandler(OnXError); });
    for (auto& own : g_ownDisplays) {
        Display* expected = nullptr;
        if (own.compare_exchange_strong(expected, display)) return;
    }
}

void MapKeys(Connection& c) {
    auto add = [&](int vk, KeySym sym) {
        if (sym == NoSymbol) return;
        const KeyCode code = XKeysymToKeycode(c.display, sym);
        if (code == 0) return;
        KeyCode* slots = c.keycodes[vk];
        if (slots[0] == 0) slots[0] = code;
        else if (slots[0] != code && slots[1] == 0) slots[1] = code;
    };
    for (int vk = 0; vk < 256; ++vk) add(vk, PrimaryKeySym(vk));
    for (const KeyMapping& m : kKeyMappings)
        for (KeySym sym : m.syms) add(m.vk, sym);
}

int FirstMasterPointer(Display* d) {
    int count = 0, id = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllMasterDevices, &count);
    for (int i = 0; i < count && !id; ++i)
        if (devices[i].use == XIMasterPointer) id = devices[i].deviceid;
    if (devices) XIFreeDeviceInfo(devices);
    return id;
}

Display* Dpy() {
    Connection& c = t_conn;
    if (c.tried) return c.display;
    c.tried = true;
    c.display = XOpenDisplay(nullptr);
    if (!c.display) return nullptr;
    RegisterDisplay(c.display);

    int opcode, event, error;
    if (XQueryExtension(c.display, "XInputExtension", &opcode, &event, &error)) {
        int major = 2, minor = 0;
        if (XIQueryVersion(c.display, &major, &minor) == Success) c.pointer = FirstMasterPointer(c.display);
        c.hasXi2 = c.pointer > 0;
    }
    c.netActiveWindow = XInternAtom(c.display, "_NET_ACTIVE_WINDOW", False);
    c.netClientListStacking = XInternAtom(c.display, "_NET_CLIENT_LIST_STACKING", False);
    MapKeys(c);
    return c.display;
}

bool IsButtonDown(Display* d, int button) {
    Connection& c = t_conn;
    Window root = DefaultRootWindow(d), rootReturn, child;
    if (c.hasXi2) {
        double rx, ry, wx, wy;
        XIButtonState buttons{};
        XIModifierState mods;
        XIGroupState group;
        if (!XIQueryPointer(d, c.pointer, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &buttons,
                            &mods, &group))
            return false;
        const bool down = button / 8 < buttons.mask_len && (buttons.mask[button / 8] >> (button % 8)) & 1;
        XFree(buttons.mask);
        return down;
    }
    // The core query knows buttons 1 to 5 only.
    int rx, ry, wx, wy;
    unsigned mask = 0;
    if (button > 5 || !XQueryPointer(d, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    return mask & (Button1Mask << (button - 1));
}

bool HasClass(Display* d, ::Window w, const char* className) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    const bool match = (hint.res_class && std::strcmp(hint.res_class, className) == 0) ||
                       (hint.res_name && std::strcmp(hint.res_name, className) == 0);
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return match;
}

bool HasAnyClass(Display* d, ::Window w) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

// The client windows of the desktop are the root's children or, under a reparenting window
// manager, sit inside them; the search goes from the top of the stack down.
::Window FindClient(Display* d, ::Window parent, const char* className, int depth) {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        if (HasClass(d, children[i], className)) found = children[i];
        else if (depth > 0 && !HasAnyClass(d, children[i])) found = FindClient(d, children[i], className, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// Under a window manager, its list of client windows, bottom to top: one request instead of a
// walk of the whole tree on every pass. False where no window manager keeps the list.
bool FindInClientList(Display* d, const char* className, ::Window* found) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), t_conn.netClientListStacking, 0, 65536, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) != Success ||
        type != XA_WINDOW || format != 32) {
        if (data) XFree(data);
        return false;
    }
    const auto* clients = reinterpret_cast<const unsigned long*>(data);
    *found = 0;
    for (unsigned long i = count; i-- > 0 && !*found;)
        if (HasClass(d, clients[i], className)) *found = clients[i];
    XFree(data);
    return true;
}

// The client window that holds w: the first window up from w that names a class, else the
// root's child that contains it.
::Window TopLevelOf(Display* d, ::Window w) {
    const ::Window rootWindow = DefaultRootWindow(d);
    while (w != 0 && w != rootWindow) {
        if (HasAnyClass(d, w)) return w;
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == rootWindow) return w;
        w = parent;
    }
    return 0;
}

}  // namespace

namespace Platform {

const char* Open() {
    return Dpy() ? nullptr : "cannot open the X display (is DISPLAY set?)";
}

bool IsKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    Display* d = Dpy();
    if (!d) return false;
    if (int button = XButtonOf(vk)) return IsButtonDown(d, button);
    const KeyCode* codes = t_conn.keycodes[vk];
    if (codes[0] == 0) return false;
    char keys[32];
    XQueryKeymap(d, keys);
    for (int i = 0; i < 2; ++i)
        if (codes[i] != 0 && (keys[codes[i] / 8] >> (codes[i] % 8)) & 1) return true;
    return false;
}

Window FindTopLevelWindow(const char* className) {
    Display* d = Dpy();
    if (!d || !className) return 0;
    ::Window found = 0;
    if (FindInClientList(d, className, &found)) return found;
    return FindClient(d, DefaultRootWindow(d), className, 2);
}

Window ForegroundWindow() {
    Display* d = Dpy();
    if (!d) return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), t_conn.netActiveWindow, 0, 1, False, XA_WINDOW,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1) {
        const ::Window active = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
        return active;
    }
    if (data) XFree(data);
    // No window manager says which window is active: the input focus decides.
    ::Window focus = 0;
    int revert;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot) return 0;
    return TopLevelOf(d, focus);
}

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    Display* d = Dpy();
    if (!d || window == 0) return;
    const bool press = message == kButtonDownMessage;
    if (!press && message != kButtonUpMessage) return;

    XEvent ev{};
    XButtonEvent& b = ev.xbutton;
    b.type = press ? ButtonPress : ButtonRelease;
    b.display = d;
    b.window = window;
    b.root = DefaultRootWindow(d);
    b.subwindow = None;
    b.time = CurrentTime;
    b.x = static_cast<int16_t>(lParam & 0xFFFF);
    b.y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    ::Window child;
    if (!XTranslateCoordinates(d, window, b.root, b.x, b.y, &b.x_root, &b.y_root, &child)) return;
    // wParam holds the buttons down after the event, X's state those down before it: the
    // press carries no button, the release button 1, as a real click does.
    const unsigned leftAfter = (wParam & kLeftButtonFlag) ? Button1Mask : 0;
    b.state = leftAfter ^ Button1Mask;
    b.button = Button1;
    b.same_screen = True;
    XSendEvent(d, window, False, press ? ButtonPressMask : ButtonReleaseMask, &ev);
    XFlush(d);
}

void SleepMs(int ms) {
    if (ms <= 0) return;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255 || XButtonOf(vk)) return 0;
    Display* d = Dpy();
    if (!d) return 0;
    const KeyCode code = t_conn.keycodes[vk][0];
    if (code == 0) return 0;
    XkbStateRec state{};
    XkbGetState(d, XkbUseCoreKbd, &state);
    KeySym sym = XkbKeycodeToKeysym(d, code, state.group, 0);
    if (sym == NoSymbol) sym = XkbKeycodeToKeysym(d, code, 0, 0);
    const char* name = sym == NoSymbol ? nullptr : XKeysymToString(sym);
    if (!name || !*name) return 0;
    int n = 0;
    for (; name[n] && n < cap - 1; ++n)
        buf[n] = name[1] ? name[n] : static_cast<char>(std::toupper(static_cast<unsigned char>(name[n])));
    buf[n] = '\0';
    return n;
}

}  // namespace Platform
