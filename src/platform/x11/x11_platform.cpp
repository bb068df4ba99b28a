// The platform layer on X11, over the process's one connection to the display (x11_layer.h).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <poll.h>

#include <atomic>
#include <cerrno>
#include <ctime>

#include "platform/key_name.h"
#include "platform/platform.h"
#include "platform/x11/wake_linux.h"
#include "platform/x11/x11_layer.h"

namespace {

using X11Layer::Layer;

// Never destroyed: the click thread is detached and may still be in a call when main returns.
Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}

// The layer's connection reports its errors (a window gone between two requests) here and
// carries on; anyone else's go to the handler that was there before.
std::atomic<XErrorHandler> g_previousHandler{nullptr};
std::atomic<Display*> g_layerDisplay{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
    if (display == g_layerDisplay.load()) {
        // Xlib reports an error inside a call on the connection, and only the layer's calls, under
        // its mutex, use this one: the layer's state is this thread's to change.
        ++TheLayer().errors;
        if (error->error_code == BadWindow) TheLayer().windows.missing.push_back(error->resourceid);
        return 0;
    }
    XErrorHandler previous = g_previousHandler.load();
    return previous ? previous(display, error) : 0;
}
bool g_opened = false;  // guarded by the layer's mutex

void Connect(Layer& layer, X11Layer::Mode mode) {
    // Two threads use Xlib (the panel's toolkit and this layer): libX11 before 1.8 needs this
    // before any other call. The program's first call of the layer comes before SDL starts.
    static std::once_flag threads;
    std::call_once(threads, [] { XInitThreads(); });
    layer.display = XOpenDisplay(nullptr);
    if (!layer.display) return;
    static std::once_flag once;
    std::call_once(once, [] { g_previousHandler = XSetErrorHandler(OnXError); });
    g_layerDisplay = layer.display;
    layer.root = DefaultRootWindow(layer.display);
    layer.netActiveWindow = XInternAtom(layer.display, "_NET_ACTIVE_WINDOW", False);
    layer.netClientListStacking = XInternAtom(layer.display, "_NET_CLIENT_LIST_STACKING", False);
    layer.netClientList = XInternAtom(layer.display, "_NET_CLIENT_LIST", False);
    // A change of keyboard layout (setxkbmap, the desktop's layout settings) comes as XKB's
    // notices, and so does a switch to another of its groups (the user's layout switch): an XKB
    // client gets no core MappingNotify for the keyboard. Selected before the mapping is read, so
    // that a change meanwhile is read again.
    int xkbOpcode = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    layer.xkbEvent = -1;
    if (XkbQueryExtension(layer.display, &xkbOpcode, &layer.xkbEvent, &xkbError, &major, &minor)) {
        const unsigned long changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(layer.display, XkbUseCoreKbd, changes, changes);
        XkbSelectEventDetails(layer.display, XkbUseCoreKbd, XkbStateNotify, XkbGroupLockMask, XkbGroupLockMask);
    }
    layer.group = X11Keymap::ActiveGroup(layer.display);
    X11Keymap::Map(layer.display, layer.group, layer.keymap);
    const bool follow = mode == X11Layer::Mode::FollowEvents;
    X11Layer::StartOwners(layer);
    X11Layer::StartInput(layer, follow, mode != X11Layer::Mode::QueryCoreOnly);
    X11Layer::StartWindows(layer, follow);
    X11Layer::StartKeyboard(layer, follow);
    XFlush(layer.display);
}

bool Readable(Display* d) {
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

}  // namespace

namespace X11Layer {

int TakeInQueued(Layer& layer, unsigned long before) {
    Display* d = layer.display;
    int taken = 0;
    while (XEventsQueued(d, before ? QueuedAlready : QueuedAfterFlush) > 0) {
        XEvent event;
        if (before) {
            // Each event carries the number of the last request of the layer's that the server had
            // handled when it sent it.
            XPeekEvent(d, &event);
            if (event.xany.serial >= before) return taken;
        }
        XNextEvent(d, &event);
        ++taken;
        if (event.type == layer.xkbEvent) {
            const int kind = reinterpret_cast<const XkbAnyEvent&>(event).xkb_type;
            if (kind == XkbNewKeyboardNotify || kind == XkbMapNotify) {
                X11Keymap::Map(d, layer.group, layer.keymap);
            } else if (kind == XkbStateNotify) {
                // Another group: its keys take their codes, once, as Windows maps the keys of the
                // layout the user switches to.
                const int group = reinterpret_cast<const XkbStateNotifyEvent&>(event).locked_group;
                if (group != layer.group) {
                    layer.group = group;
                    X11Keymap::Map(d, layer.group, layer.keymap);
                }
            }
        } else if (event.type == MappingNotify) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingKeyboard) X11Keymap::Map(d, layer.group, layer.keymap);
            if (event.xmapping.request == MappingPointer && layer.input.tracked) X11Layer::ReadButtonMap(layer);
        } else if (!X11Layer::HandleInputEvent(layer, event)) {
            X11Layer::HandleWindowEvent(layer, event);
        }
    }
    return taken;
}

}  // namespace X11Layer

namespace {

// Takes in every event that has arrived, without waiting for more. Xlib reads the connection only
// inside its own calls, and while it waits for a reply it may take in events that then sit in its
// queues with nothing left to read. So with no request sent since the last drain, nothing queued
// and nothing to read, nothing is new: one poll() says so, where XPending makes two reads.
void Drain(Layer& layer, bool readClasses) {
    Display* d = layer.display;
    const bool quiet = !layer.windows.listStale && XNextRequest(d) == layer.drainedAt &&
                       XEventsQueued(d, QueuedAlready) == 0 && !Readable(d);
    if (!quiet) {
        int taken = X11Layer::TakeInQueued(layer, 0);
        // The clients' focus events tell of grabs: they are followed from the moment the window
        // manager lists a client, whoever asks the layer what, and whether or not it ever looks up
        // a window.
        if (layer.windows.listStale) {
            X11Layer::FollowClientList(layer);
            taken += X11Layer::TakeInQueued(layer, 0);
        }
        // Taken in by another thread (the panel's, during a capture) while the click thread's idle
        // waits on the connection for them: that idle ends.
        if (taken > 0 && layer.idleWaiting) Platform::WakeClickThread();
    }
    // The classes of new clients, a few a call, so that they are known by the time a lookup comes.
    if (readClasses) X11Layer::ReadClasses(layer, X11Layer::kClassRepliesPerCall);
    X11Layer::ForgetMissing(layer);
    X11Layer::SettleKeyboard(layer);
    layer.drainedAt = XNextRequest(d);
}

// Locks the layer for the caller's scope and takes in what has arrived; null without a display.
// Unless told not to, it also reads a few of the classes due. The lookups are told not to: the
// click thread looks for a window of the second class only when none of the first is found, and a
// read between its two lookups could let the second find a window while one of the first class is
// there unread. So are the panel loop's call, which waits for nothing, and the posts of a click.
Layer* Enter(std::unique_lock<std::mutex>& lock, bool readClasses = true) {
    Layer& layer = TheLayer();
    lock = std::unique_lock<std::mutex>(layer.mutex);
    if (!g_opened) {
        g_opened = true;
        Connect(layer, X11Layer::Mode::FollowEvents);
    }
    if (!layer.display) return nullptr;
    Drain(layer, readClasses);
    return &layer;
}

// The answer of f with the layer locked and up to date; none without a display.
template <class T, class F>
T WithLayer(T none, F f, bool readClasses = true) {
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock, readClasses);
    return layer ? f(*layer) : none;
}

}  // namespace

namespace Platform {

const char* Open() {
    std::unique_lock<std::mutex> lock;
    return Enter(lock) ? nullptr : "cannot open the X display (is DISPLAY set?)";
}

bool IsKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return X11Layer::KeyDown(layer, vk); });
}

bool HotkeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return X11Layer::HotkeyDown(layer, vk); });
}

Window FindTopLevelWindow(const char* className) {
    if (!className) return 0;
    return WithLayer<Window>(0, [&](Layer& layer) { return X11Layer::FindClient(layer, className); }, false);
}

Window ForegroundWindow() {
    return WithLayer<Window>(0, [](Layer& layer) { return X11Layer::ActiveWindow(layer); });
}

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    const bool press = message == kButtonDownMessage;
    if (window == 0 || (!press && message != kButtonUpMessage)) return;
    // No classes read here, nor the processes behind them (a Java virtual machine's map is long):
    // a press and its release go out on time, and the passes' other calls read on.
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock, false);
    if (!layer) return;

    XEvent ev{};
    XButtonEvent& b = ev.xbutton;
    b.type = press ? ButtonPress : ButtonRelease;
    b.display = layer->display;
    b.window = window;
    b.root = layer->root;
    b.subwindow = None;
    b.time = CurrentTime;
    b.x = static_cast<int16_t>(lParam & 0xFFFF);
    b.y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    if (!X11Layer::ToRoot(*layer, window, b.x, b.y, &b.x_root, &b.y_root)) return;
    // wParam holds the buttons down after the event, X's state those down before it: the
    // press carries no button, the release button 1, as a real click does.
    const unsigned leftAfter = (wParam & kLeftButtonFlag) ? Button1Mask : 0;
    b.state = leftAfter ^ Button1Mask;
    b.button = Button1;
    b.same_screen = True;
    XSendEvent(layer->display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &ev);
    XFlush(layer->display);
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

void IdleWait(Idle idle, int ms) {
    const int wake = ClickThreadWakeFd();
    bool lookWanted = false;  // the window in front was asked for in the pass before
    for (;;) {
        pollfd fds[2] = {{-1, POLLIN, 0}, {wake, POLLIN, 0}};
        int timeoutMs = -1;
        {
            std::unique_lock<std::mutex> lock;
            Layer* layer = Enter(lock);
            if (!layer || !layer->input.tracked || !layer->windows.tracked) {
                // The layer queries the server on every call: nothing says when to look again.
                lock.unlock();
                SleepMs(ms);
                return;
            }
            lookWanted = lookWanted || layer->keyboard.lookWanted;
            layer->keyboard.lookWanted = false;
            // A lookup of the next pass reads on, while listed classes are still to be read.
            if (idle == Idle::Long && layer->windows.classesStale) return;
            // An answer's later events, queued already: taken in first.
            if (XEventsQueued(layer->display, QueuedAlready) > 0) continue;
            // While the focus is None a grab sends nothing: the window in front is looked at again
            // when its look is due.
            if (idle == Idle::Long && lookWanted) timeoutMs = X11Layer::MsUntilLook(*layer);
            XFlush(layer->display);
            fds[0].fd = ConnectionNumber(layer->display);
            layer->idleWaiting = true;
        }
        const int ready = poll(fds, 2, timeoutMs);
        {
            std::lock_guard<std::mutex> lock(TheLayer().mutex);
            TheLayer().idleWaiting = false;
        }
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0 && (fds[1].revents & POLLIN)) TakeClickThreadWake();
        return;
    }
}

int KeyNameText(int vk, char* buf, int cap) {
    if (!buf || cap <= 0) return 0;
    buf[0] = '\0';
    if (vk < 0 || vk > 255 || X11Keymap::ButtonOf(vk)) return 0;
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    if (!layer) return 0;
    const KeySym sym = layer->keymap.names[vk];
    if (sym == NoSymbol) return 0;
    char name[kKeyNameBytes];
    X11Keymap::KeyName(sym, name, sizeof name);
    return CopyKeyName(name, buf, cap);
}

}  // namespace Platform

namespace X11Layer {

void Reopen(Mode mode) {
    Layer& layer = TheLayer();
    std::lock_guard<std::mutex> lock(layer.mutex);
    if (layer.display) {
        g_layerDisplay = nullptr;
        XCloseDisplay(layer.display);
        layer.display = nullptr;
    }
    g_opened = true;
    Connect(layer, mode);
}

void Sync() {
    std::unique_lock<std::mutex> lock;
    if (Layer* layer = Enter(lock)) {
        XSync(layer->display, False);
        Drain(*layer, true);
        while (layer->windows.classesStale) Drain(*layer, true);
    }
}

bool TracksInput() {
    return WithLayer(false, [](Layer& layer) { return layer.input.tracked; });
}

bool TracksWindows() {
    return WithLayer(false, [](Layer& layer) { return layer.windows.tracked; });
}

bool QueriedKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    return WithLayer(false, [&](Layer& layer) { return QueryKeyDown(layer, vk); });
}

Platform::Window QueriedTopLevelWindow(const char* className) {
    if (!className) return 0;
    return WithLayer<Platform::Window>(0, [&](Layer& layer) { return QueryClient(layer, className); });
}

Platform::Window QueriedForegroundWindow() {
    return WithLayer<Platform::Window>(0, [](Layer& layer) { return QueryActiveWindow(layer); });
}

Traffic Counted() {
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    return layer ? Traffic{XNextRequest(layer->display), layer->errors} : Traffic{};
}

OwnerCounts CountedOwners() {
    std::unique_lock<std::mutex> lock;
    Layer* layer = Enter(lock);
    return layer ? OwnerCounts{layer->owners.mapsRead, layer->owners.records.size()} : OwnerCounts{};
}

}  // namespace X11Layer
