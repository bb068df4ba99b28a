// The X11 layer's inside: one connection to the display for the whole process, and what it keeps
// up to date from the server's events so that the click thread's passes need no round trip. The
// state of each concern is in a header of its own: input (x11_input.h), the windows and the
// lookup (x11_windows.h), what made a window (x11_owner.h), who holds the keyboard (x11_focus.h),
// and what a pass reads of it all (x11_pass_view.h).
//
// One connection rather than one per thread: the state is kept by draining the events that the
// server sends, and only the click thread calls the layer all the time. A second connection that
// selected the same events for the panel would fill with events that nobody reads while the panel
// waits for hours. Every call takes the mutex, drains what has arrived without blocking, and
// answers from the state.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>

#include "platform/x11/x11_focus.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_keymap.h"
#include "platform/x11/x11_owner.h"
#include "platform/x11/x11_windows.h"

namespace X11Layer {

// The layer's lock, held by every call. Its release first takes in the events that a round trip of
// the call read into Xlib's queue (those the server sent before a reply), and settles what they
// leave open: between two calls the queue is empty and nothing is left to read again, so that
// whatever is new waits on the connection, where the idle's poll() sees it, or has been taken in
// and, where a pass would see it, counted (wake_linux.h).
struct LayerMutex {
    std::mutex mutex;
    void lock() { mutex.lock(); }
    void unlock();
};
using LayerLock = std::unique_lock<LayerMutex>;

struct Layer {
    LayerMutex mutex;  // guards everything below
    Display* display = nullptr;
    uint64_t passBegan = 0;       // the changes counted when the click thread's pass began to read
    int watchDepth = 0;           // the change watches open (x11_pass_view.h)
    unsigned long errors = 0;     // the server's error replies so far
    unsigned long drainedAt = 0;  // the next request's serial when the events were last drained
    ::Window root = 0;
    Atom netActiveWindow = None;
    Atom netClientListStacking = None;
    Atom netClientList = None;
    X11Keymap::Keymap keymap = {};  // the codes' keys, in the active group
    int group = 0;                  // the keyboard's locked group, which the keymap is of
    int xkbEvent = -1;  // XKB's event number on the connection; -1 without XKB
    InputState input;
    WindowState windows;
    KeyboardState keyboard;
    OwnerState owners;
};

// How the layer sees the server: following its events, or (for tests, and the fall-backs) with a
// query on every call, or through the core protocol alone, as on a server without XInput 2.
enum class Mode { FollowEvents, QueryEveryCall, QueryCoreOnly };

// The connection (x11_connection.cpp). The process's one layer, opened on the first call.
Layer& TheLayer();
// Handles every event that has arrived (before 0), or only those queued already that the server
// sent before it handled the layer's request numbered before; how many.
int TakeInQueued(Layer& layer, unsigned long before);
// Takes in every event that has arrived, without waiting for more, and settles what they leave
// open; unless told not to, it also reads a few of the classes due.
void Drain(Layer& layer, bool readClasses);
// Locks the layer for the caller's scope and takes in what has arrived; null without a display.
// The lookups are told not to read classes: the click thread looks for a window of the second
// class only when none of the first is found, and a read between its two lookups could let the
// second find a window while one of the first class is there unread. So are the posts of a click.
Layer* Enter(LayerLock& lock, bool readClasses = true);

// The answer of f with the layer locked and up to date; none without a display.
template <class T, class F>
T WithLayer(T none, F f, bool readClasses = true) {
    LayerLock lock;
    Layer* layer = Enter(lock, readClasses);
    return layer ? f(*layer) : none;
}

}  // namespace X11Layer
