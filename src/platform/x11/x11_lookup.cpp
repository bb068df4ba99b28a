// The game window's lookup and the active window on X11: from what the layer follows of the window
// manager's lists, or queried on every call; where no window manager lists the clients, a walk of
// the window tree.
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_pass_view.h"

namespace X11Layer {

namespace {

bool Named(const Client& c, const char* className) {
    return OfClass(c.instance, c.cls, c.hasClass, c.maker, className);
}

bool Viewable(Display* d, ::Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.c_class == InputOutput;
}

// Whether a window is of the class, its WM_CLASS read afresh, what made it from its client's
// record, or afresh too. Where only what made it says so, the window must be shown: a walk of the
// whole tree meets windows of a game library's that are none of the game's.
bool HasClass(Layer& layer, ::Window w, const char* className, bool shownOnly, bool fresh) {
    Client c;
    c.hasClass = ReadClass(layer.display, w, &c.instance, &c.cls);
    if (Named(c, className)) return true;
    if (shownOnly && !Viewable(layer.display, w)) return false;
    int replies = 0;
    c.maker = fresh ? FreshMaker(layer, w) : JudgeMaker(layer, w, &replies);
    return Named(c, className);
}

// A window of the class, searched in the whole tree; into windows that name no class only.
::Window FindInTree(Layer& layer, ::Window parent, const char* className, int depth, bool fresh) {
    return FindBelow(layer.display, parent, depth, [&](::Window w) {
        if (HasClass(layer, w, className, true, fresh)) return Judged::Found;
        return NamesClass(layer.display, w) ? Judged::Passed : Judged::Frame;
    });
}

// The client window that holds w: the first window up from w that names a class, else the
// root's child that contains it.
::Window TopLevelOf(Display* d, ::Window rootWindow, ::Window w) {
    while (w != 0 && w != rootWindow) {
        if (NamesClass(d, w)) return w;
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == rootWindow) return w;
        w = parent;
    }
    return 0;
}

// No window manager says which window is active: the input focus decides, and where it is
// PointerRoot or the root itself, the window under the pointer, which the keys go to.
::Window FocusedTopLevel(Layer& layer) {
    ::Window focus = 0;
    int revert;
    XGetInputFocus(layer.display, &focus, &revert);
    if (focus == None) return 0;
    if (focus == PointerRoot || focus == layer.root) return QueryClientUnderPointer(layer);
    return TopLevelOf(layer.display, layer.root, focus);
}

bool ReadActive(Layer& layer, ::Window* active) {
    std::vector<::Window> list;
    if (!ReadWindowList(layer.display, layer.root, layer.netActiveWindow, 1, &list) || list.size() != 1) return false;
    *active = list[0];
    return true;
}

// The window of the list that a lookup finds: the top-most that matches. A plain list says nothing
// of the stacking: the active window stands on top there, and for the others the one that newer
// says was mapped after all the rest.
template <class Matches, class Newer>
::Window Pick(const std::vector<::Window>& list, bool stacked, ::Window active, Matches matches, Newer newer) {
    if (!stacked && active != 0 && std::find(list.begin(), list.end(), active) != list.end() && matches(active))
        return active;
    ::Window found = 0;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!matches(*it)) continue;
        if (stacked) return *it;
        if (found == 0 || newer(*it, found)) found = *it;
    }
    return found;
}

// The active window as the window manager announced it last; 0 where it names none.
::Window FollowedActive(Layer& layer) {
    if (layer.windows.activeStale) FollowActive(layer);
    return layer.windows.activePresent ? layer.windows.active : 0;
}

void NoteLooked(WindowState& ws, const char* className) {
    for (const std::string& looked : ws.looked)
        if (looked == className) return;
    if (ws.looked.size() < kLookedFollowed) ws.looked.emplace_back(className);
}

}  // namespace

::Window FindBelow(Display* d, ::Window parent, int depth, const std::function<Judged(::Window)>& judge) {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        const Judged judged = judge(children[i]);
        if (judged == Judged::Found) found = children[i];
        else if (judged == Judged::Frame && depth > 0) found = FindBelow(d, children[i], depth - 1, judge);
    }
    if (children) XFree(children);
    return found;
}

void FollowActive(Layer& layer) {
    ChangeWatch watch(layer);
    WindowState& ws = layer.windows;
    ws.activeStale = false;
    ws.activePresent = ReadActive(layer, &ws.active);
}

::Window FindClient(Layer& layer, const char* className) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return QueryClient(layer, className);
    NoteLooked(ws, className);
    // The list and the classes are read as the events are taken in.
    if (!ws.listPresent) return FindInTree(layer, layer.root, className, 2, false);
    if (!ws.listStacked) FollowedActive(layer);
    return FollowedLookup(layer, className);
}

::Window FollowedLookup(const Layer& layer, const char* className) {
    const WindowState& ws = layer.windows;
    if (!ws.listPresent) return 0;
    if (ws.classesStale) return 0;  // not known yet: a window of the first class may be among them
    auto clientOf = [&](::Window w) { return &ws.clients.find(w)->second; };
    const ::Window active = ws.listStacked || !ws.activePresent ? 0 : ws.active;
    return Pick(
        ws.list, ws.listStacked, active,
        [&](::Window w) { return ws.clients.count(w) && Named(*clientOf(w), className); },
        [&](::Window a, ::Window b) { return clientOf(a)->mappedAt > clientOf(b)->mappedAt; });
}

::Window QueryClient(Layer& layer, const char* className) {
    // Under a window manager, its list of client windows: one request instead of a walk of the
    // whole tree. With no record of the mapping, a plain list's last entry counts as its newest.
    std::vector<::Window> list;
    bool stacked = false;
    if (!ReadClientList(layer, &list, &stacked)) return FindInTree(layer, layer.root, className, 2, true);
    ::Window active = 0;
    if (!stacked) ReadActive(layer, &active);
    return Pick(list, stacked, active, [&](::Window w) { return HasClass(layer, w, className, false, true); },
                [](::Window, ::Window) { return false; });
}

::Window ActiveWindow(Layer& layer) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return QueryActiveWindow(layer);
    LookForUnseenGrab(layer);
    if (!MayBeInFront(layer)) return 0;
    const ::Window active = FollowedActive(layer);
    if (ws.activePresent) return active;
    return layer.keyboard.followsPointer ? ClientUnderPointer(layer) : FocusedTopLevel(layer);
}

namespace {

// A desktop's window that holds its windows' frames as the root would: named so by itself
// (__SWM_VROOT, as swm, tvtwm, amiwm and Enlightenment set) or by the root (_NET_VIRTUAL_ROOTS).
bool IsVirtualRoot(Layer& layer, ::Window w) {
    WindowState& ws = layer.windows;
    if (ws.virtualRootsStale || !ws.tracked) {
        ws.virtualRootsStale = !ws.tracked;
        ReadWindowList(layer.display, layer.root, ws.netVirtualRoots, 64, &ws.virtualRoots);
    }
    return std::find(ws.virtualRoots.begin(), ws.virtualRoots.end(), w) != ws.virtualRoots.end() ||
           HasProperty(layer.display, w, ws.swmVirtualRoot);
}

// The window's frame (a window manager's, or the window itself) and the window that holds it: the
// root, or a virtual root. Both 0 when the window is gone.
void PlaceOf(Layer& layer, ::Window w, ::Window* frame, ::Window* holder) {
    *frame = *holder = 0;
    for (;;) {
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(layer.display, w, &root, &parent, &children, &count)) return;
        if (children) XFree(children);
        if (parent == layer.root || parent == 0 || IsVirtualRoot(layer, parent)) {
            *frame = w;
            *holder = parent == 0 ? layer.root : parent;
            return;
        }
        w = parent;
    }
}

}  // namespace

bool PointerOver(Layer& layer, ::Window window) {
    ::Window frame = 0, holder = 0;
    auto it = layer.windows.clients.find(window);
    if (it != layer.windows.clients.end()) {
        Client& c = it->second;
        if (c.frame == 0) PlaceOf(layer, window, &c.frame, &c.holder);
        frame = c.frame;
        holder = c.holder;
    } else {
        PlaceOf(layer, window, &frame, &holder);
    }
    if (frame == 0) return false;
    // The server's stacking decides: a window over the game's (a menu, a dialog) holds the pointer.
    ::Window root, child = 0;
    int rx, ry, wx, wy;
    unsigned mask;
    return XQueryPointer(layer.display, holder, &root, &child, &rx, &ry, &wx, &wy, &mask) && child == frame;
}

::Window QueryActiveWindow(Layer& layer) {
    ::Window active = 0;
    return ReadActive(layer, &active) ? active : FocusedTopLevel(layer);
}

}  // namespace X11Layer
