// What made a window on X11: the X client behind it, that client's process and what it had
// loaded, and the game libraries' own marks (x11_owner.h tells how).
#include "platform/x11/x11_owner.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>

#include <cstring>

#include "platform/x11/x11_layer.h"

namespace X11Layer {

namespace {

XID ClientOf(const Layer& layer, ::Window w) { return w & ~layer.owners.clientMask; }

bool Followed(const Layer& layer, ::Window w) { return layer.windows.clients.count(w) || layer.keyboard.tops.count(w); }

// The process of the client that made w, as the server knows it from the client's socket; -1 for
// a client over TCP, one that has gone, or a server that cannot say.
long ClientPid(Layer& layer, ::Window w) {
    XResClientIdSpec asked{w, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    if (XResQueryClientIds(layer.display, 1, &asked, &count, &ids) != Success) return -1;
    long pid = -1;  // XResGetClientPid gives -1 for a value that holds no process number
    for (long i = 0; i < count && pid < 0; ++i) pid = XResGetClientPid(&ids[i]);
    XResClientIdsDestroy(count, ids);
    return pid;
}

bool NamesLeader(Layer& layer, ::Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(layer.display, w, layer.owners.clientLeader, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                          &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return named;
}

bool HelperShaped(int x, int y, int width, int height, int border) {
    return x == 0 && y == 0 && width == 1 && height == 1 && border == 0;
}

// Whether the client made GLFW's helper window: one of the root's children made in its shape is
// the client's and InputOnly. Each such window's class is asked once.
bool MadeGlfwHelper(Layer& layer, XID client, int* replies) {
    for (auto& [w, inputOnly] : layer.owners.helperShaped) {
        if (ClientOf(layer, w) != client) continue;
        if (inputOnly < 0) {
            XWindowAttributes a;
            ++*replies;
            inputOnly = XGetWindowAttributes(layer.display, w, &a) && a.c_class == InputOnly ? 1 : 0;
        }
        if (inputOnly == 1) return true;
    }
    return false;
}

// The same, asked afresh of the whole tree's top.
bool FreshGlfwHelper(Layer& layer, XID client) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(layer.display, layer.root, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        found = ClientOf(layer, children[i]) == client && XGetWindowAttributes(layer.display, children[i], &a) &&
                a.c_class == InputOnly && HelperShaped(a.x, a.y, a.width, a.height, a.border_width);
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

void StartOwners(Layer& layer) {
    OwnerState& o = layer.owners;
    o = OwnerState{};
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XResQueryExtension(layer.display, &event, &error) || !XResQueryVersion(layer.display, &major, &minor)) return;
    // Client ids, the process number among them, from version 1.2 on.
    if (major < 1 || (major == 1 && minor < 2)) return;
    // The clients' masks, which tell a resource's client from its number where they are all alike.
    int count = 0;
    XResClient* clients = nullptr;
    if (!XResQueryClients(layer.display, &count, &clients)) return;
    XID mask = count > 0 ? clients[0].resource_mask : 0;
    for (int i = 1; i < count; ++i)
        if (clients[i].resource_mask != mask) mask = 0;
    if (clients) XFree(clients);
    o.clientMask = mask;
    o.clientLeader = XInternAtom(layer.display, "WM_CLIENT_LEADER", False);
    o.available = mask != 0;
}

void NoteMadeAtRoot(Layer& layer, ::Window w, int x, int y, int width, int height, int border, int inputOnly) {
    if (layer.owners.available && HelperShaped(x, y, width, height, border)) layer.owners.helperShaped[w] = inputOnly;
}

void ForgetOwned(Layer& layer, ::Window w) {
    OwnerState& o = layer.owners;
    if (!o.available) return;
    o.helperShaped.erase(w);
    auto it = o.records.find(ClientOf(layer, w));
    if (it == o.records.end() || Followed(layer, w)) return;
    it->second.windows.erase(w);
    if (it->second.windows.empty()) o.records.erase(it);
}

Maker JudgeMaker(Layer& layer, ::Window w, int* replies) {
    OwnerState& o = layer.owners;
    if (!o.available) return Maker::Other;
    const XID client = ClientOf(layer, w);
    auto it = o.records.find(client);
    if (it == o.records.end()) {
        // A client met for the first time: what its process has loaded now is what it had when it
        // opened the connection, or more. A game library's own connection comes after the library.
        ++*replies;
        OwnerState::Record record;
        record.libraries = LibrariesOf(ClientPid(layer, w));
        ++o.mapsRead;
        it = o.records.emplace(client, std::move(record)).first;
    }
    OwnerState::Record& r = it->second;
    // Kept while a followed window of the client lives; one the layer does not follow (a walk of
    // the tree meets it) would never say when it goes.
    if (Followed(layer, w)) r.windows.insert(w);
    const ProcessLibraries libraries = r.libraries;
    if (libraries.glfw && !r.helper) r.helper = MadeGlfwHelper(layer, client, replies);
    const bool helper = r.helper;
    if (r.windows.empty()) o.records.erase(it);
    if (!libraries.glfw && !libraries.lwjgl) return Maker::Other;
    ++*replies;
    return MakerFrom(libraries, helper, NamesLeader(layer, w));
}

Maker FreshMaker(Layer& layer, ::Window w) {
    if (!layer.owners.available) return Maker::Other;
    const ProcessLibraries libraries = LibrariesOf(ClientPid(layer, w));
    if (!libraries.glfw && !libraries.lwjgl) return Maker::Other;
    const bool helper = libraries.glfw && FreshGlfwHelper(layer, ClientOf(layer, w));
    return MakerFrom(libraries, helper, NamesLeader(layer, w));
}

Maker MakerFrom(const ProcessLibraries& libraries, bool glfwHelper, bool namesLeader) {
    // A toolkit's window (a dialog, a launcher's frame) names its client's leader, whatever the
    // process has loaded beside.
    if (namesLeader) return Maker::Other;
    // As on Windows, where the library that made a window gives it its class: every GLFW window is
    // of class GLFW30 (LWJGL 3's among them), and LWJGL 2's windows, made without GLFW, of LWJGL.
    if (libraries.glfw) return glfwHelper ? Maker::Glfw : Maker::Other;
    return libraries.lwjgl ? Maker::Lwjgl2 : Maker::Other;
}

bool OfClass(const std::string& instance, const std::string& cls, bool hasClass, Maker maker, const char* className) {
    if (hasClass && (cls == className || instance == className)) return true;
    if (std::strcmp(className, "GLFW30") == 0) return maker == Maker::Glfw;
    if (std::strcmp(className, "LWJGL") == 0) return maker == Maker::Lwjgl2;
    return false;
}

}  // namespace X11Layer
