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
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/process_libraries.h"
#include "platform/x11/x11_keyboard_holder.h"
#include "platform/x11/x11_keymap.h"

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
    // The hotkey as last asked for, and whether it was pressed since: a press shorter than a pass
    // of the click thread is seen once.
    int hotkey = 0;
    bool hotkeyPressed = false;
    unsigned char buttonMap[256] = {};   // the mapping: physical button - 1 -> button number
    int buttonMapLength = 0;
};

// What made a window (x11_owner.cpp): GLFW's or LWJGL 2's own connection, or anything else.
enum class Maker { Other, Glfw, Lwjgl2 };

// A client window that the window manager lists, or listed and still maps.
struct Client {
    bool classRead = false;     // else the layer's next calls read it (again)
    bool hasClass = false;      // WM_CLASS was there and readable
    std::string instance, cls;  // its two parts
    bool makerRead = false;     // what made the window is known (judged once)
    Maker maker = Maker::Other;
    bool placed = false;        // rootX, rootY hold the root position of the window's (0, 0)
    int rootX = 0, rootY = 0;
    unsigned long mappedAt = 0;  // when it was first listed or last mapped, in the layer's own count
    bool unmapped = false;       // unmapped since it was listed, and not mapped again
    ::Window top = 0;            // the root's child that holds it (its frame, or itself); 0 until asked
};

// What made a client's window (x11_owner.cpp). X11 has no window classes like Windows', where a
// game library's windows are of its class ("GLFW30", "LWJGL") from the moment they exist and the
// game is found with nothing to set; WM_CLASS is what a program says, and games rarely say that.
// So a window is of class GLFW30 or LWJGL when its WM_CLASS names it, or when the X client (the
// connection) that made it is the game library's own:
// - GLFW's: the client's process had GLFW loaded when the layer first met the client, the client
//   made GLFW's helper window (GLFW makes one on its connection in glfwInit, before any window of
//   the game's: an InputOnly 1x1 child of the root at (0, 0)), and the window names no
//   WM_CLIENT_LEADER;
// - LWJGL 2's: the client's process had LWJGL 2's native library and no GLFW loaded when the layer
//   first met the client, and the window names no WM_CLIENT_LEADER.
// GTK, Qt and AWT open connections of their own, and every top-level window of theirs names a
// WM_CLIENT_LEADER; GLFW's and LWJGL 2's windows name none. So a game's own dialogs and launchers,
// in the same process, are none of the game's, as on Windows, where a dialog is of class "#32770"
// and a Swing frame of "SunAwtFrame".
//
// Which client made a window is in the window's number: every X.org server gives its clients the
// same mask for the numbers of their resources, and the rest of the number names the client. The
// server says the mask (X-Resource) and which process a local client is (X-Resource 1.2, from its
// socket: never _NET_WM_PID, which LWJGL 2 sets none of, a sandbox sets its own number to, and a
// remote client that of another machine's process). Where it cannot say (a client over TCP, a
// server without the extension) or the process's map cannot be read, WM_CLASS alone decides.
//
// What a process has loaded is read once for each new client of it, when the layer first judges a
// window of that client, and kept in the client's record while a window of it that the layer
// follows lives: a launcher's window made before the game loads its library, or a program that
// exec()s another, has a client of its own, read on its own. A server gives a closed client's
// number to the next one, and that client's windows are gone by then: so is the record.
struct OwnerState {
    bool available = false;  // the server says which client and process made a window
    XID clientMask = 0;      // the bits of a resource's number that number it within its client
    Atom clientLeader = None;  // WM_CLIENT_LEADER
    struct Record {
        ProcessLibraries libraries;             // what its process had loaded when it was first met
        bool helper = false;                    // it made GLFW's helper window
        std::unordered_set<::Window> windows;   // the followed windows judged of it
    };
    std::unordered_map<XID, Record> records;    // by the client: a resource's number without the mask
    // The root's children made 1x1 at (0, 0) with no border, as GLFW's helper window is: whether
    // each is InputOnly, 1 or 0, or -1 until asked.
    std::unordered_map<::Window, int> helperShaped;
    unsigned long mapsRead = 0;  // maps read so far, for tests and the benchmark
};

// The most replies that reading classes costs one call of the layer: a class is one round trip,
// and a client's process one more, the first time. However long the lists that another client
// writes on the root, no call holds the layer for more than a few replies. The calls after it
// read on (all but the lookups and the panel loop's, which take the classes as they stand); until
// every listed class is known, no lookup finds a window.
constexpr int kClassRepliesPerCall = 8;
// A window's class, its client's process the first time, and its WM_CLIENT_LEADER where the
// process has a game library; a GLFW process's client also the class of its helper window, once.
constexpr int kRepliesPerNewClient = 3;

// The window manager's client list and active window, followed through property changes on the
// root; each client's class read when it first appears and again when it changes. Without those
// properties (no window manager) every lookup queries the server instead.
//
// A client is followed until its window is destroyed (or found missing), or until the list leaves
// it out once it has been unmapped: a window manager that rebuilds its list deletes it and appends
// each client again (dwm does, whenever a client closes), and a read meanwhile lacks clients that
// are still there. A number in the list that names no window is remembered while it stays listed,
// so that later changes of the list do not ask for it again.
struct WindowState {
    bool tracked = false;
    bool listStale = true;     // the client list changed since it was read
    bool listPresent = false;  // the root carries a client list
    bool listStacked = false;  // in stacking order, bottom to top; else a plain list, in no set order
    std::vector<::Window> list;
    std::unordered_map<::Window, Client> clients;
    std::unordered_set<::Window> nothing;  // listed numbers that name no window
    unsigned long mapCount = 0;       // the last Client::mappedAt given
    std::vector<::Window> missing;    // windows that the server said do not exist, since the last drain
    bool classesStale = false;  // a listed client's class is to be read
    bool activeStale = true;
    bool activePresent = false;
    ::Window active = 0;
};

// Who holds the keyboard (x11_focus.cpp, x11_keyboard_holder.h). A change of focus and the start
// and end of a keyboard grab send focus events to the windows the keyboard leaves and enters and to
// their ancestors. The layer follows them on the root, on every window at the root (window
// managers' frames, lockers' and menus' override-redirect windows, windows that no window manager
// holds) and on the listed clients: wherever the focus is, a grab tells of itself there, and the
// window it goes to says whose it is. Two cases send nothing the layer can see: a grab taken while
// the focus is None, and one taken while the focus is on a window that appeared since the layer's
// last call. Then the layer asks the server whether a grab holds (a grab of an unmapped window of
// its own, which fails and changes nothing): when something happens while the focus is None (a
// focus or map event, a change of the active window), when windows appear, and, while the focus is
// None, at most every 100 ms when the window in front is asked for (a game about to be clicked);
// never while nothing happens and nothing is to be clicked.
struct KeyboardState {
    KeyboardHolder::State holder;
    bool focusNone = false;    // the focus is None: a grab taken meanwhile sends no event
    ::Window focus = 0;        // the followed window the focus was last seen entering; 0: none known
    bool stirred = false;      // a focus or map event, or a new active window, since the last drain
    bool appeared = false;     // a window came at the root, or a client was listed, since then
    ::Window probe = 0;        // an unmapped window of the layer's own, to ask whether a grab holds
    double askedAtMs = -1e9;   // when the server was last asked, on the steady clock
    bool lookWanted = false;   // the window in front was asked for since the click thread's last idle
    std::unordered_map<::Window, bool> tops;  // the root's children, followed: override-redirect or not
    // Windows framed since the layer saw them at the root, followed until listed or destroyed: a
    // game's window that grabs the keyboard before the window manager lists it.
    std::unordered_set<::Window> framed;
};

// The layer's lock, held by every call. Its release first takes in the events that a round trip of
// the call read into Xlib's queue (those the server sent before a reply): between two calls the
// queue is empty, so that whatever is new waits on the connection, where the idle's poll() sees it,
// or has been taken in and counted (wake_linux.h).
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

// The connection (x11_connection.cpp). The process's one layer, opened on the first call.
Layer& TheLayer();
// Handles every event that has arrived (before 0), or only those queued already that the server
// sent before it handled the layer's request numbered before; how many. Any taken in is counted
// as a change.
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

// Input (x11_input.cpp). Without XInput, the core protocol's queries.
void StartInput(Layer& layer, bool track, bool useXInput);
bool HandleInputEvent(Layer& layer, XEvent& event);  // true when the event was taken in
void ReadButtonMap(Layer& layer);
bool KeyDown(Layer& layer, int vk);
bool HotkeyDown(Layer& layer, int vk);
bool QueryKeyDown(Layer& layer, int vk);

// Windows (x11_windows.cpp).
void StartWindows(Layer& layer, bool track);
bool HandleWindowEvent(Layer& layer, const XEvent& event);
// The events to select on a window that the layer follows as a client, as a window at the root,
// or both; none once it is neither.
void SelectFollowed(Layer& layer, ::Window w);
bool IsClient(const Layer& layer, ::Window w);
// Reads the client list again after it changed, and follows the events of the clients it names
// from then on.
void FollowClientList(Layer& layer);
// Reads the listed classes that are due, from the top of the list down, for up to budget replies.
void ReadClasses(Layer& layer, int budget);
// Stops following the windows that the server reported missing.
void ForgetMissing(Layer& layer);
// The root coordinates of (x, y) in the window; false when the window is gone.
bool ToRoot(Layer& layer, ::Window window, int x, int y, int* rootX, int* rootY);
// WM_CLASS's instance and class parts; false, and both empty, when the window has no readable
// class (none, not a string, or the window is gone).
bool ReadClass(Display* d, ::Window w, std::string* instance, std::string* cls);
// A window-list property of the root, in its order; false where the root has no such list.
bool ReadWindowList(Display* d, ::Window root, Atom property, long maxItems, std::vector<::Window>* out);
// The window manager's client list: in stacking order where it keeps one, else the plain list (a
// window manager such as dwm keeps only that). False where there is none.
bool ReadClientList(Layer& layer, std::vector<::Window>* list, bool* stacked);

// The game window's lookup and the active window (x11_lookup.cpp): from what is followed, or
// queried afresh.
::Window FindClient(Layer& layer, const char* className);
::Window QueryClient(Layer& layer, const char* className);
::Window ActiveWindow(Layer& layer);
::Window QueryActiveWindow(Layer& layer);
// Whether the root's child under the pointer holds the window: one question to the server, and the
// window's own place in the tree the first time, kept for a followed client until it is reparented.
bool PointerOver(Layer& layer, ::Window window);

// What made windows (x11_owner.cpp).
void StartOwners(Layer& layer);
// A window made at the root, with its place and size (and whether it is InputOnly: 1, 0, or -1
// where not known).
void NoteMadeAtRoot(Layer& layer, ::Window w, int x, int y, int width, int height, int border, int inputOnly);
// The layer no longer follows the window (destroyed, or let go): its client's record no longer
// lasts for it.
void ForgetOwned(Layer& layer, ::Window w);
// What made the window, from its client's record (made when the client is first met); replies
// counts the replies it waited for. Fresh: from what the server and the process say now.
Maker JudgeMaker(Layer& layer, ::Window w, int* replies);
Maker FreshMaker(Layer& layer, ::Window w);
// The decision, from what the client's process had loaded, whether the client made GLFW's helper
// window, and whether the window names a WM_CLIENT_LEADER.
Maker MakerFrom(const ProcessLibraries& libraries, bool glfwHelper, bool namesLeader);
// Whether a window of that WM_CLASS, with that maker, is of the class.
bool OfClass(const std::string& instance, const std::string& cls, bool hasClass, Maker maker, const char* className);

// The keyboard (x11_focus.cpp).
void StartKeyboard(Layer& layer, bool track);
bool HandleFocusEvent(Layer& layer, const XEvent& event);
// A client in the list the window manager wrote, new to the layer or not.
void NoteListedClient(Layer& layer, ::Window w, bool added);
// The layer no longer follows the window: it holds no focus the layer knows of.
void ForgetFocusOf(Layer& layer, ::Window w);
// A client is no longer followed as one (withdrawn and left out of the list, or destroyed).
void NoteClientGone(Layer& layer, ::Window w);
// Something happened that, while the focus is None, may hide a grab: a map or unmap of a client,
// a change of the active window.
void NoteStir(Layer& layer);
// Once a drain has taken in what arrived: asks the server where the events cannot tell.
void SettleKeyboard(Layer& layer);
// The window in front is asked for: while the focus is None, where a grab sends no event, asks the
// server again, at most every 100 ms.
void LookForUnseenGrab(Layer& layer);
// The milliseconds until that look is due; -1 where none will be.
int MsUntilLook(const Layer& layer);
// The one question: may a listed client's window be in front now, and do the keys read as they
// are? Not while another client holds the keyboard.
bool MayBeInFront(const Layer& layer);

// For tests: the layer on a new connection, following events or querying the server on every
// call (or through the core protocol alone, as on a server without XInput 2); a round trip after
// which every event that the server sent before it has been taken in and every listed class read;
// what the layer does now; and the answers of fresh queries to compare the followed state with.
enum class Mode { FollowEvents, QueryEveryCall, QueryCoreOnly };
void Reopen(Mode mode);
void Sync();
// A round trip with the layer locked and nothing drained before it, as a request in the middle of
// a call makes: the events that the server sent before its reply are read into Xlib's queue.
void RoundTrip();
// Whether events wait on the layer's connection, unread, within ms.
bool EventsArrive(int ms);
bool TracksInput();
bool TracksWindows();
bool QueriedKeyDown(int vk);
Platform::Window QueriedTopLevelWindow(const char* className);
Platform::Window QueriedForegroundWindow();
// The requests the layer has sent and the errors the server answered, so far (after one call).
struct Traffic {
    unsigned long requests = 0, errors = 0;
};
Traffic Counted();
// The process maps the layer has read so far, and the client records it keeps.
struct OwnerCounts {
    unsigned long mapsRead = 0;
    size_t records = 0;
};
OwnerCounts CountedOwners();

}  // namespace X11Layer
