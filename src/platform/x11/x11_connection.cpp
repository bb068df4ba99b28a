// The X11 layer's one connection to the display: opened on the first call, its errors, its events
// taken in and the drain that every call of the layer begins with (x11_layer.h).
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>

#include "platform/platform.h"
#include "platform/x11/wake_linux.h"
#include "platform/x11/x11_layer.h"

namespace {

using X11Layer::Layer;
using X11Layer::TheLayer;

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

// Never destroyed: the click thread is detached and may still be in a call when main returns.
Layer& TheLayer() {
    static Layer* layer = new Layer;
    return *layer;
}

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
    if (taken > 0) Platform::NoteChange();
    return taken;
}

// Takes in every event that has arrived, without waiting for more. Xlib reads the connection only
// inside its own calls, and while it waits for a reply it may take in events that then sit in its
// queues with nothing left to read. So with no request sent since the last drain, nothing queued
// and nothing to read, nothing is new: one poll() says so, where XPending makes two reads.
void Drain(Layer& layer, bool readClasses) {
    Display* d = layer.display;
    const bool quiet = !layer.windows.listStale && XNextRequest(d) == layer.drainedAt &&
                       XEventsQueued(d, QueuedAlready) == 0 && !Readable(d);
    if (!quiet) {
        X11Layer::TakeInQueued(layer, 0);
        // The clients' focus events tell of grabs: they are followed from the moment the window
        // manager lists a client, whoever asks the layer what, and whether or not it ever looks up
        // a window.
        if (layer.windows.listStale) {
            X11Layer::FollowClientList(layer);
            X11Layer::TakeInQueued(layer, 0);
        }
    }
    // The classes of new clients, a few a call, so that they are known by the time a lookup comes.
    if (readClasses) X11Layer::ReadClasses(layer, X11Layer::kClassRepliesPerCall);
    X11Layer::ForgetMissing(layer);
    X11Layer::SettleKeyboard(layer);
    layer.drainedAt = XNextRequest(d);
}

void LayerMutex::unlock() {
    Layer& layer = TheLayer();
    if (layer.display && XEventsQueued(layer.display, QueuedAlready) > 0) TakeInQueued(layer, 0);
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
        g_layerDisplay = nullptr;
        XCloseDisplay(layer.display);
        layer.display = nullptr;
    }
    g_opened = true;
    Connect(layer, mode);
}

}  // namespace X11Layer
