// The windows on X11 as the layer follows them: the window manager's client list and active window,
// the clients' classes and what made them, their events, read from the server as they change.
#include <X11/Xatom.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_windows.h"

#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_pass_view.h"

namespace X11Layer {

namespace {

constexpr long kClientEvents = StructureNotifyMask | FocusChangeMask;

// Whether any listed client's class is still to be read.
bool ClassesDue(const WindowState& ws) {
    for (::Window w : ws.list) {
        auto it = ws.clients.find(w);
        if (it != ws.clients.end() && !it->second.classRead) return true;
    }
    return false;
}

void StopFollowing(Layer& layer, std::unordered_map<::Window, Client>::iterator it) {
    const ::Window w = it->first;
    layer.windows.clients.erase(it);
    SelectFollowed(layer, w);
    ForgetOwned(layer, w);
    NoteClientGone(layer, w);
}

bool Listed(const WindowState& ws, ::Window w) {
    return std::find(ws.list.begin(), ws.list.end(), w) != ws.list.end();
}

}  // namespace

void SelectFollowed(Layer& layer, ::Window w) {
    long mask = NoEventMask;
    auto client = layer.windows.clients.find(w);
    if (client != layer.windows.clients.end())
        mask |= kClientEvents | (client->second.managed ? NoEventMask : PropertyChangeMask);
    if (layer.keyboard.tops.count(w))
        mask |= FocusChangeMask | (layer.keyboard.followsPointer ? EnterWindowMask | LeaveWindowMask : NoEventMask);
    if (layer.keyboard.framed.count(w)) mask |= FocusChangeMask | StructureNotifyMask;
    XSelectInput(layer.display, w, mask);
}

bool IsClient(const Layer& layer, ::Window w) { return layer.windows.clients.count(w) != 0; }

void FollowClientList(Layer& layer) {
    WindowState& ws = layer.windows;
    if (!ws.tracked || !ws.listStale) return;
    ChangeWatch watch(layer);
    ws.listStale = false;
    std::vector<::Window> list;
    ws.listPresent = ReadClientList(layer, &list, &ws.listStacked);
    // No list at all: the window manager is gone (restarting, say), and lists no client.
    if (!ws.listPresent)
        for (const auto& client : ws.clients) NoteClientGone(layer, client.first);
    std::vector<::Window> listed = list;
    std::sort(listed.begin(), listed.end());
    for (auto it = ws.clients.begin(); it != ws.clients.end();) {
        const bool gone = it->second.unmapped && !std::binary_search(listed.begin(), listed.end(), it->first);
        if (gone) StopFollowing(layer, it++);
        else ++it;
    }
    // A number that named no window is asked for again only once it has left the list.
    for (auto it = ws.nothing.begin(); it != ws.nothing.end();) {
        if (std::binary_search(listed.begin(), listed.end(), *it)) ++it;
        else it = ws.nothing.erase(it);
    }
    // Events first, then the class: a change after the read is then seen.
    for (::Window w : list) {
        if (ws.nothing.count(w)) continue;
        auto [it, added] = ws.clients.emplace(w, Client{});
        if (added) {
            it->second.mappedAt = ++ws.mapCount;
            SelectFollowed(layer, w);
        }
        NoteListedClient(layer, w, added);
    }
    ws.list = std::move(list);
    ws.classesStale = ClassesDue(ws);
}

void ReadClasses(Layer& layer, int budget) {
    WindowState& ws = layer.windows;
    if (!ws.classesStale) return;
    // What a lookup finds has changed, whichever call read it.
    ChangeWatch watch(layer);
    // One walk: the classes read while the budget lasts, and then whether any is left.
    ws.classesStale = false;
    for (auto w = ws.list.rbegin(); w != ws.list.rend(); ++w) {
        auto it = ws.clients.find(*w);
        if (it == ws.clients.end() || it->second.classRead) continue;
        const int cost = it->second.makerRead || !layer.owners.available ? kRepliesPerClass : kRepliesPerNewClient;
        if (budget < cost) {
            ws.classesStale = true;
            break;
        }
        Client& client = it->second;
        client.classRead = true;
        client.hasClass = ReadClass(layer.display, *w, &client.instance, &client.cls);
        // Managed, its class stays as read until it is unmapped: its properties' notices go.
        const bool managed = ReadManaged(layer, *w);
        if (managed != client.managed) {
            client.managed = managed;
            SelectFollowed(layer, *w);
        }
        int replies = kRepliesPerClass;
        // What made it, once: a window's client does not change.
        if (!client.makerRead) {
            client.makerRead = true;
            client.maker = JudgeMaker(layer, *w, &replies);
        }
        budget -= replies;
    }
}

void ForgetMissing(Layer& layer) {
    WindowState& ws = layer.windows;
    if (ws.missing.empty()) return;
    ChangeWatch watch(layer);
    for (::Window w : ws.missing) {
        if (ws.clients.erase(w)) NoteClientGone(layer, w);
        layer.keyboard.tops.erase(w);
        ForgetFocusOf(layer, w);
        ForgetOwned(layer, w);
        if (Listed(ws, w)) ws.nothing.insert(w);
    }
    ws.missing.clear();
    ws.classesStale = ClassesDue(ws);
}

void StartWindows(Layer& layer, bool track) {
    layer.windows = WindowState{};
    layer.windows.listStale = track;  // nothing to read when every lookup queries the server
    layer.windows.wmState = XInternAtom(layer.display, "WM_STATE", False);
    layer.windows.netVirtualRoots = XInternAtom(layer.display, "_NET_VIRTUAL_ROOTS", False);
    layer.windows.swmVirtualRoot = XInternAtom(layer.display, "__SWM_VROOT", False);
    if (!track) return;
    // The root's children come and go as notices to the root (SubstructureNotifyMask).
    XSelectInput(layer.display, layer.root, PropertyChangeMask | FocusChangeMask | SubstructureNotifyMask);
    layer.windows.tracked = true;
    ReadWindowList(layer.display, layer.root, layer.windows.netVirtualRoots, 64, &layer.windows.virtualRoots);
    layer.windows.virtualRootsStale = false;
}

bool HandleWindowEvent(Layer& layer, const XEvent& event) {
    WindowState& ws = layer.windows;
    if (!ws.tracked) return false;
    auto client = [&](::Window w) {
        auto it = ws.clients.find(w);
        return it == ws.clients.end() ? nullptr : &it->second;
    };
    // Another client can send any window any event (XSendEvent): only the move notices that window
    // managers send on purpose, and property notices, which only make the layer read again, are
    // taken from anyone but the server.
    if (event.xany.send_event && event.type != ConfigureNotify && event.type != PropertyNotify) return true;
    // The notices of the root's children, the focus and the pointer's crossings: the keyboard's.
    if (HandleFocusEvent(layer, event) || HandleCrossingEvent(layer, event)) return true;
    switch (event.type) {
        case PropertyNotify: {
            const XPropertyEvent& p = event.xproperty;
            if (p.window == layer.root) {
                if (p.atom == layer.netClientListStacking || p.atom == layer.netClientList) ws.listStale = true;
                if (p.atom == ws.netVirtualRoots) ws.virtualRootsStale = true;
                if (p.atom == layer.netActiveWindow) {
                    ws.activeStale = true;
                    NoteStir(layer);
                }
            } else if (p.atom == XA_WM_CLASS) {
                if (Client* c = client(p.window)) {
                    c->classRead = false;
                    ws.classesStale = ws.classesStale || Listed(ws, p.window);
                }
            }
            return true;
        }
        case DestroyNotify:
            if (ws.clients.erase(event.xdestroywindow.window)) NoteClientGone(layer, event.xdestroywindow.window);
            ForgetFocusOf(layer, event.xdestroywindow.window);
            ForgetOwned(layer, event.xdestroywindow.window);
            return true;
        case MapNotify:
            if (Client* c = client(event.xmap.window)) {
                c->mappedAt = ++ws.mapCount;
                c->unmapped = false;
                NoteStir(layer);
                // Its class may have changed while it was withdrawn, before its notices were asked
                // for again: read it again.
                if (c->unwatched) {
                    c->unwatched = false;
                    c->classRead = false;
                    ws.classesStale = ws.classesStale || Listed(ws, event.xmap.window);
                }
            }
            return true;
        case UnmapNotify: {
            auto it = ws.clients.find(event.xunmap.window);
            if (it == ws.clients.end()) return true;
            NoteStir(layer);
            if (it->second.managed) {
                it->second.managed = false;
                it->second.unwatched = true;
                SelectFollowed(layer, it->first);
            }
            if (Listed(ws, it->first)) it->second.unmapped = true;
            else StopFollowing(layer, it);  // withdrawn, and the list already left it out
            return true;
        }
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
            if (Client* c = client(event.xreparent.window)) {
                c->placed = false;
                c->frame = c->holder = 0;
            }
            return true;
    }
    return false;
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
