// The game window's lookup and the active window on X11: followed from the window manager's
// lists, or queried on every call.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11_layer.h"

namespace X11Layer {

namespace {

// WM_CLASS's instance and class parts; false, and both empty, when the window has no readable
// class (none, not a string, or the window is gone).
bool ReadClass(Display* d, ::Window w, std::string* instance, std::string* cls) {
    instance->clear();
    cls->clear();
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    *instance = hint.res_name ? hint.res_name : "";
    *cls = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return true;
}

bool HasClass(Display* d, ::Window w, const char* className) {
    std::string instance, cls;
    return ReadClass(d, w, &instance, &cls) && (cls == className || instance == className);
}

bool HasAnyClass(Display* d, ::Window w) {
    std::string instance, cls;
    return ReadClass(d, w, &instance, &cls);
}

// A window-list property of the root, in its order; false where the root has no such list.
bool ReadWindowList(Display* d, ::Window root, Atom property, long maxItems, std::vector<::Window>* out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(d, root, property, 0, maxItems, False, XA_WINDOW, &type, &format, &count,
                                       &after, &data) == Success &&
                    type == XA_WINDOW && format == 32;
    out->clear();
    if (ok) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        out->assign(windows, windows + count);
    }
    if (data) XFree(data);
    return ok;
}

// The client windows of the desktop are the root's children or, under a reparenting window
// manager, sit inside them; the search goes from the top of the stack down.
::Window FindInTree(Display* d, ::Window parent, const char* className, int depth) {
    ::Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    ::Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        if (HasClass(d, children[i], className)) found = children[i];
        else if (depth > 0 && !HasAnyClass(d, children[i])) found = FindInTree(d, children[i], className, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

// The client window that holds w: the first window up from w that names a class, else the
// root's child that contains it.
::Window TopLevelOf(Display* d, ::Window rootWindow, ::Window w) {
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

// No window manager says which window is active: the input focus decides.
::Window FocusedTopLevel(Layer& layer) {
    ::Window focus = 0;
    int revert;
    XGetInputFocus(layer.display, &focus, &revert);
    if (focus == None || focus == PointerRoot) return 0;
    return TopLevelOf(layer.display, layer.root, focus);
}

bool ReadActive(Layer& layer, ::Window* active) {
    std::vector<::Window> list;
    if (!ReadWindowList(layer.display, layer.root, layer.netActiveWindow, 1, &list) || list.size() != 1) return false;
    *active = list[0];
    return true;
}

constexpr long kClientEvents = PropertyChangeMask | StructureNotifyMask;

// Brings the client list and the classes up to date after the events that changed them.
void Refresh(Layer& layer) {
    WindowState& ws = layer.windows;
    Display* d = layer.display;
    if (ws.listStale) {
        ws.listStale = false;
        std::vector<::Window> list;
        ws.listPresent = ReadWindowList(d, layer.root, layer.netClientListStacking, 65536, &list);
        std::vector<::Window> listed = list;
        std::sort(listed.begin(), listed.end());
        for (auto it = ws.clients.begin(); it != ws.clients.end();) {
            if (std::binary_search(listed.begin(), listed.end(), it->first)) {
                ++it;
            } else {
                XSelectInput(d, it->first, NoEventMask);
                it = ws.clients.erase(it);
            }
        }
        // Events first, then the class: a change after the read is then seen.
        for (::Window w : list) {
            if (!ws.clients.emplace(w, Client{}).second) continue;
            XSelectInput(d, w, kClientEvents);
            ws.classesStale = true;
        }
        ws.stack = std::move(list);
    }
    if (!ws.classesStale) return;
    ws.classesStale = false;
    for (auto& [window, client] : ws.clients) {
        if (client.classRead) continue;
        client.classRead = true;
        client.hasClass = ReadClass(d, window, &client.instance, &client.cls);
    }
}

}  // namespace

void StartWindows(Layer& layer, bool track) {
    layer.windows = WindowState{};
    if (!track) return;
    XSelectInput(layer.display, layer.root, PropertyChangeMask);
    layer.windows.tracked = true;
}

bool HandleWindowEvent(Layer& layer, const XEvent& event) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return false;
    auto client = [&](::Window w) {
        auto it = ws.clients.find(w);
        return it == ws.clients.end() ? nullptr : &it->second;
    };
    switch (event.type) {
        case PropertyNotify: {
            const XPropertyEvent& p = event.xproperty;
            if (p.window == layer.root) {
                if (p.atom == layer.netClientListStacking) ws.listStale = true;
                if (p.atom == layer.netActiveWindow) ws.activeStale = true;
            } else if (p.atom == XA_WM_CLASS) {
                if (Client* c = client(p.window)) {
                    c->classRead = false;
                    ws.classesStale = true;
                }
            }
            return true;
        }
        case DestroyNotify:
            ws.clients.erase(event.xdestroywindow.window);
            return true;
        case ConfigureNotify:
            if (Client* c = client(event.xconfigure.window)) {
                // A window manager tells a client of a move with a synthetic event in root
                // coordinates; a real one is relative to a parent that may not be the root.
                const XConfigureEvent& e = event.xconfigure;
                c->placed = e.send_event;
                c->rootX = e.x + e.border_width;
                c->rootY = e.y + e.border_width;
            }
            return true;
        case ReparentNotify:
            if (Client* c = client(event.xreparent.window)) c->placed = false;
            return true;
    }
    return false;
}

::Window FindClient(Layer& layer, const char* className) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return QueryClient(layer, className);
    Refresh(layer);
    if (!ws.listPresent) return FindInTree(layer.display, layer.root, className, 2);
    for (auto it = ws.stack.rbegin(); it != ws.stack.rend(); ++it) {
        auto c = ws.clients.find(*it);
        if (c == ws.clients.end() || !c->second.hasClass) continue;
        if (c->second.cls == className || c->second.instance == className) return *it;
    }
    return 0;
}

::Window QueryClient(Layer& layer, const char* className) {
    // Under a window manager, its list of client windows: one request instead of a walk of the
    // whole tree.
    std::vector<::Window> list;
    if (!ReadWindowList(layer.display, layer.root, layer.netClientListStacking, 65536, &list))
        return FindInTree(layer.display, layer.root, className, 2);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (HasClass(layer.display, *it, className)) return *it;
    return 0;
}

::Window ActiveWindow(Layer& layer) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return QueryActiveWindow(layer);
    if (ws.activeStale) {
        ws.activeStale = false;
        ws.activePresent = ReadActive(layer, &ws.active);
    }
    return ws.activePresent ? ws.active : FocusedTopLevel(layer);
}

::Window QueryActiveWindow(Layer& layer) {
    ::Window active = 0;
    return ReadActive(layer, &active) ? active : FocusedTopLevel(layer);
}

bool ToRoot(Layer& layer, ::Window window, int x, int y, int* rootX, int* rootY) {
    auto it = layer.windows.clients.find(window);
    Client* client = it == layer.windows.clients.end() ? nullptr : &it->second;
    int originX, originY;  // the root position of the window's (0, 0)
    if (client && client->placed) {
        originX = client->rootX;
        originY = client->rootY;
    } else {
        ::Window child;
        if (!XTranslateCoordinates(layer.display, window, layer.root, 0, 0, &originX, &originY, &child)) return false;
        if (client) {
            client->placed = true;
            client->rootX = originX;
            client->rootY = originY;
        }
    }
    *rootX = originX + x;
    *rootY = originY + y;
    return true;
}

}  // namespace X11Layer
