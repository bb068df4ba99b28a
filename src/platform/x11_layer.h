// The X11 layer's inside: one connection to the display for the whole process, and what it keeps
// up to date from the server's events so that the click thread's passes need no round trip.
//
// One connection rather than one per thread: the state below is kept by draining the events that
// the server sends, and only the click thread calls the layer all the time. A second connection
// that selected the same events for the panel would fill with events that nobody reads while the
// panel waits for hours. Every call takes the mutex, drains what has arrived without blocking, and
// answers from the state.
#pragma once

#include <X11/Xlib.h>

#include <bitset>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"
#include "platform/x11_keymap.h"

namespace X11Layer {

// Key and button state from XInput 2 raw events on the root window, which arrive whichever
// application has the focus, even during a grab. It starts from one query of the server; without
// raw events (no XInput 2.1) every call queries the server instead.
struct InputState {
    bool tracked = false;
    int xiOpcode = 0;
    int pointer = 0;                     // the first master pointer; 0 without XInput 2
    std::bitset<256> keys;               // by keycode
    std::bitset<256> buttons;            // by button number after the pointer's mapping
    unsigned char buttonMap[256] = {};   // the mapping: physical button - 1 -> button number
    int buttonMapLength = 0;
};

// A client window that the window manager lists, or listed and still maps.
struct Client {
    bool classRead = false;     // else the layer's next calls read it (again)
    bool hasClass = false;      // WM_CLASS was there and readable
    std::string instance, cls;  // its two parts
    bool placed = false;        // rootX, rootY hold the root position of the window's (0, 0)
    int rootX = 0, rootY = 0;
    unsigned long mappedAt = 0;  // when it was first listed or last mapped, in the layer's own count
    bool unmapped = false;       // unmapped since it was listed, and not mapped again
};

// The most classes that one call of the layer reads, each a round trip: however long the lists
// that another client writes on the root, no call holds the layer for more than a few replies.
// The calls after it read on (all but the lookups and the panel loop's, which take the classes as
// they stand); until every listed class is known, no lookup finds a window.
constexpr int kClassReadsPerCall = 8;

// The window manager's client list and active window, followed through property changes on the
// root; each client's class read when it first appears and again when it changes. Without those
// properties (no window manager) every lookup queries the server instead.
//
// A client is followed until its window is destroyed (or found missing), or until the list leaves
// it out once it has been unmapped: a window manager that rebuilds its list deletes it and appends
// each client again (dwm does, whenever a client closes), and a read meanwhile lacks clients that
// are still there.
//
// And whether another client holds an active keyboard grab (a screen locker, a menu, the window
// manager while it cycles windows), followed from the focus events of the root and the clients: a
// grab moves the focus with mode NotifyGrab, any change during one has mode NotifyWhileGrabbed, and
// its end or a change without one has NotifyUngrab or NotifyNormal. While the keyboard is taken
// from every listed client, nothing is in front and every key and button reads as up, as behind
// the lock screen on Windows. A client's own grab inside its window changes nothing.
struct WindowState {
    bool tracked = false;
    bool listStale = true;     // the client list changed since it was read
    bool listPresent = false;  // the root carries a client list
    bool listStacked = false;  // in stacking order, bottom to top; else a plain list, in no set order
    std::vector<::Window> list;
    std::unordered_map<::Window, Client> clients;
    unsigned long mapCount = 0;       // the last Client::mappedAt given
    std::vector<::Window> missing;    // windows that the server said do not exist, since the last drain
    bool classesStale = false;  // a listed client's class is to be read
    bool activeStale = true;
    bool activePresent = false;
    ::Window active = 0;
    bool keyboardGrabbed = false;  // as the last focus event seen says
    ::Window focusClient = 0;      // the listed client that holds the focus by then, else 0
};

struct Layer {
    std::mutex mutex;  // held by every call of the layer; guards everything below
    Display* display = nullptr;
    unsigned long drainedAt = 0;  // the next request's serial when the events were last drained
    ::Window root = 0;
    Atom netActiveWindow = None;
    Atom netClientListStacking = None;
    Atom netClientList = None;
    X11Keymap::KeyCodes keycodes = {};
    InputState input;
    WindowState windows;
};

// Another client holds the keyboard, away from every listed client.
inline bool KeyboardTakenAway(const Layer& layer) {
    return layer.windows.tracked && layer.windows.keyboardGrabbed && layer.windows.focusClient == 0;
}

// Input (x11_input.cpp). Without XInput, the core protocol's queries.
void StartInput(Layer& layer, bool track, bool useXInput);
bool HandleInputEvent(Layer& layer, XEvent& event);  // true when the event was taken in
void ReadButtonMap(Layer& layer);
bool KeyDown(Layer& layer, int vk);
bool QueryKeyDown(Layer& layer, int vk);

// Windows (x11_windows.cpp).
void StartWindows(Layer& layer, bool track);
bool HandleWindowEvent(Layer& layer, const XEvent& event);
// Reads the client list again after it changed, and follows the events of the clients it names
// from then on.
void FollowClientList(Layer& layer);
// Reads up to budget of the listed classes that are due, from the top of the list down.
void ReadClasses(Layer& layer, int budget);
// Stops following the windows that the server reported missing.
void ForgetMissing(Layer& layer);
::Window FindClient(Layer& layer, const char* className);
::Window QueryClient(Layer& layer, const char* className);
::Window ActiveWindow(Layer& layer);
::Window QueryActiveWindow(Layer& layer);
// The root coordinates of (x, y) in the window; false when the window is gone.
bool ToRoot(Layer& layer, ::Window window, int x, int y, int* rootX, int* rootY);

// For tests: the layer on a new connection, following events or querying the server on every
// call (or through the core protocol alone, as on a server without XInput 2); a round trip after
// which every event that the server sent before it has been taken in and every listed class read;
// what the layer does now; and the answers of fresh queries to compare the followed state with.
enum class Mode { FollowEvents, QueryEveryCall, QueryCoreOnly };
void Reopen(Mode mode);
void Sync();
bool TracksInput();
bool TracksWindows();
bool QueriedKeyDown(int vk);
Platform::Window QueriedTopLevelWindow(const char* className);
Platform::Window QueriedForegroundWindow();

}  // namespace X11Layer
