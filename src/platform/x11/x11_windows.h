// The windows on X11 as the layer follows them (x11_windows.cpp): the window manager's client list
// and active window, followed through property changes on the root; each client's class read when
// it first appears and again when it can have changed. Without those properties (no window
// manager) every lookup queries the server instead; and the game window's lookup over them
// (x11_lookup.cpp).
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/x11/x11_owner.h"

namespace X11Layer {

struct Layer;

// A client window that the window manager lists, or listed and still maps.
struct Client {
    bool classRead = false;     // else the layer's next calls read it (again)
    bool hasClass = false;      // WM_CLASS was there and readable
    std::string instance, cls;  // its two parts
    bool makerRead = false;     // what made the window is known (judged once)
    Maker maker = Maker::Other;
    // The window manager manages it (WM_STATE, read with the class), and it has not been unmapped
    // since. A client may change its WM_CLASS only while withdrawn (ICCCM 4.1.2.5): its properties'
    // notices, a title's dozens a second among them, are not asked for until it is unmapped.
    bool managed = false;
    bool unwatched = false;     // unmapped while its notices were not asked for: read again at its map
    bool placed = false;        // rootX, rootY hold the root position of the window's (0, 0)
    int rootX = 0, rootY = 0;
    unsigned long mappedAt = 0;  // when it was first listed or last mapped, in the layer's own count
    bool unmapped = false;       // unmapped since it was listed, and not mapped again
    // Its frame (or itself) and the window that holds the frame (the root, or a virtual root); 0
    // until asked.
    ::Window frame = 0, holder = 0;
};

// The most replies that reading classes costs one call of the layer: a class is one round trip,
// and a client's process one more, the first time. However long the lists that another client
// writes on the root, no call holds the layer for more than a few replies. The calls after it
// read on (all but the lookups and the panel loop's, which take the classes as they stand); until
// every listed class is known, no lookup finds a window.
constexpr int kClassRepliesPerCall = 8;
// A window's class and its WM_STATE, its client's process the first time, and its WM_CLIENT_LEADER
// where the process has a game library; a GLFW process's client also the class of its helper
// window, once.
constexpr int kRepliesPerClass = 2;
constexpr int kRepliesPerNewClient = 4;

// The classes a pass looks up, whose answers its idle waits on (x11_pass_view.h); a test's odd
// ones beyond a few are not followed so.
constexpr size_t kLookedFollowed = 8;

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
    bool activeStale = true;    // the active window changed since it was read
    bool activePresent = false;
    ::Window active = 0;
    Atom wmState = None;        // WM_STATE
    Atom netVirtualRoots = None;     // _NET_VIRTUAL_ROOTS, on the root
    Atom swmVirtualRoot = None;      // __SWM_VROOT, on a virtual root itself
    bool virtualRootsStale = true;   // the root's list changed since it was read
    std::vector<::Window> virtualRoots;
    std::vector<std::string> looked;  // the classes looked up so far, whose answers a pass reads
    // With no list, the windows at the root made, mapped, unmapped, reparented or gone: each
    // lookup's walk of the tree may find another.
    unsigned long treeChanges = 0;
};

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

// The properties read (x11_properties.cpp). WM_CLASS's instance and class parts; false, and both
// empty, when the window has no readable class (none, not a string, or the window is gone).
bool ReadClass(Display* d, ::Window w, std::string* instance, std::string* cls);
// Whether the window names a readable class, of any name.
bool NamesClass(Display* d, ::Window w);
// Whether the window has the property, of any type.
bool HasProperty(Display* d, ::Window w, Atom property);
// A window-list property of the root, in its order; false where the root has no such list.
bool ReadWindowList(Display* d, ::Window root, Atom property, long maxItems, std::vector<::Window>* out);
// The window manager's client list: in stacking order where it keeps one, else the plain list (a
// window manager such as dwm keeps only that). False where there is none.
bool ReadClientList(Layer& layer, std::vector<::Window>* list, bool* stacked);
// Whether the window manager manages the window: its WM_STATE says normal or iconic.
bool ReadManaged(Layer& layer, ::Window w);

// The game window's lookup and the active window (x11_lookup.cpp): from what is followed, or
// queried afresh.

// The client windows of the desktop are the root's children or, under a reparenting window
// manager, sit inside them: a walk below parent, from the top of the stack down, judges each
// window, and goes into those judged a frame, depth levels down.
enum class Judged { Found, Frame, Passed };
::Window FindBelow(Display* d, ::Window parent, int depth, const std::function<Judged(::Window)>& judge);
::Window FindClient(Layer& layer, const char* className);
// What FindClient answers from the followed list as it stands, asking nothing; 0 without a list.
::Window FollowedLookup(const Layer& layer, const char* className);
::Window QueryClient(Layer& layer, const char* className);
// Reads the active window again after it changed.
void FollowActive(Layer& layer);
::Window ActiveWindow(Layer& layer);
::Window QueryActiveWindow(Layer& layer);
// Whether the pointer is in the window's frame (or the window): one question to the server, below
// the window that holds the frame (the root, or a virtual root: a desktop's full-screen window
// that holds its windows' frames), and the window's own place in the tree the first time, kept for
// a followed client until it is reparented.
bool PointerOver(Layer& layer, ::Window window);

}  // namespace X11Layer
