// The X11 layer's one connection to the display: opened on the first call, its errors, its events
// taken in and the drain that every call of the layer begins with (x11_layer.h).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/x11/wake_linux.h"
#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_pass_view.h"
#include "platform/x11/x11_test_hooks.h"

namespace {

using X11Layer::Layer;
using X11Layer::TheLayer;

// Every connection of the process reports its errors here, and the program carries on: an error is
// a request that failed (mostly a window gone between two requests: another client's, which the
// toolkit still names as a window manager quits and takes its frames away), not a lost display,
// which the I/O error handler ends the program for. Xlib's own handler would end the process.
std::atomic<Display*> g_layerDisplay{nullptr};

int OnXError(Display* display, XErrorEvent* error) {
    if (display == g_layerDisplay.load()) {
        // Xlib reports an error inside a call on the connection, and only the layer's calls, under
        // its mutex, use this one: the layer's state is this thread's to change.
        ++TheLayer().errors;
        if (error->error_code == BadWindow) TheLayer().windows.missing.push_back(error->resourceid);
        return 0;
    }
    return 0;  // the panel's toolkit's: the request failed, and that is all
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
    std::call_once(once, [] { XSetErrorHandler(OnXError); });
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

// Never destroyed: the click thread is detached and may still be in a call when main returns.
Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}

int TakeInQueued(Layer& layer, unsigned long before) {
    ChangeWatch watch(layer);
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
        } else if (event.type == MappingNotify && event.xmapping.request != MappingPointer) {
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request == MappingKeyboard) X11Keymap::Map(d, layer.group, layer.keymap);
        } else if (!X11Layer::HandleInputEvent(layer, event)) {
            X11Layer::HandleWindowEvent(layer, event);
        }
    }
    return taken;
}

}  // namespace X11Layer

namespace {

// What the events taken in leave to be read or asked again: the client list or the active window
// changed, a window the server says is gone, the keyboard to be asked about.
bool Unsettled(const Layer& layer) {
    const X11Layer::WindowState& ws = layer.windows;
    return (ws.tracked && (ws.listStale || ws.activeStale)) || !ws.missing.empty() ||
           X11Layer::KeyboardUnsettled(layer);
}

// Takes in what has arrived and settles what it leaves open, once: a list or an active window read
// again, the classes due, windows gone, the keyboard asked about. A change is counted once, for all
// of it, where a pass would see one. What the round trips of settling read into Xlib's queue is
// taken in as the lock is released.
void CatchUp(Layer& layer, bool readClasses) {
    X11Layer::ChangeWatch watch(layer);
    X11Layer::TakeInQueued(layer, 0);
    // The clients' focus events tell of grabs: they are followed from the moment the window manager
    // lists a client, whoever asks the layer what, and whether or not it ever looks up a window.
    if (layer.windows.tracked && layer.windows.listStale) X11Layer::FollowClientList(layer);
    if (layer.windows.tracked && layer.windows.activeStale) X11Layer::FollowActive(layer);
    // The classes of new clients, a few a call, so that they are known by the time a lookup comes.
    if (readClasses) X11Layer::ReadClasses(layer, X11Layer::kClassRepliesPerCall);
    X11Layer::ForgetMissing(layer);
    X11Layer::SettleKeyboard(layer);
    layer.drainedAt = XNextRequest(layer.display);
}

}  // namespace

namespace X11Layer {

// Takes in every event that has arrived, without waiting for more. Xlib reads the connection only
// inside its own calls, and while it waits for a reply it may take in events that then sit in its
// queues with nothing left to read. So with no request sent since the last drain, nothing queued,
// nothing to read and nothing left open, nothing is new: one poll() says so, where XPending makes
// two reads.
void Drain(Layer& layer, bool readClasses) {
    Display* d = layer.display;
    const bool quiet = XNextRequest(d) == layer.drainedAt && XEventsQueued(d, QueuedAlready) == 0 && !Readable(d) &&
                       !Unsettled(layer) && !(readClasses && layer.windows.classesStale);
    if (!quiet) CatchUp(layer, readClasses);
}

void LayerMutex::unlock() {
    Layer& layer = TheLayer();
    if (layer.display) {
        if (XEventsQueued(layer.display, QueuedAlready) > 0) TakeInQueued(layer, 0);
        // Left to be settled: the click thread's idle does it before it waits again, and counts a
        // change only where its pass would see one.
        if (Unsettled(layer)) Platform::PokeClickThread();
    }
    mutex.unlock();
}

Layer* Enter(LayerLock& lock, bool readClasses) {
    Layer& layer = TheLayer();
    lock = LayerLock(layer.mutex);
    if (!g_opened) {
        g_opened = true;
        Connect(layer, X11Layer::Mode::FollowEvents);
    }
    if (!layer.display) return nullptr;
    Drain(layer, readClasses);
    return &layer;
}

void Reopen(Mode mode) {
    Layer& layer = TheLayer();
    std::lock_guard<LayerMutex> lock(layer.mutex);
    if (layer.display) {
        X11Layer::StopButtonMaps(layer);
        g_layerDisplay = nullptr;
        XCloseDisplay(layer.display);
        layer.display = nullptr;
    }
    g_opened = true;
    Connect(layer, mode);
}

}  // namespace X11Layer
