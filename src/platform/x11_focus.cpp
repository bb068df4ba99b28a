// Who holds the keyboard on X11: the focus and keyboard grabs, followed from focus events
// (x11_layer.h tells how).
#include <algorithm>

#include "platform/x11_layer.h"

namespace X11Layer {

namespace {

using Holder = KeyboardState::Holder;

// A top-level window of the root: its events are followed for the focus, and it counts as new.
void AddTop(Layer& layer, ::Window w, bool overrideRedirect) {
    layer.keyboard.tops[w] = overrideRedirect;
    layer.keyboard.appeared = true;
    SelectFollowed(layer, w);
}

void RemoveTop(Layer& layer, ::Window w) {
    if (layer.keyboard.tops.erase(w)) SelectFollowed(layer, w);
}

// The windows at the root when the layer starts, and which of them are mapped override-redirect
// windows (a locker or a menu already up counts as one that just came).
void ReadTops(Layer& layer) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(layer.display, layer.root, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(layer.display, children[i], &a) || children[i] == layer.keyboard.probe) continue;
        AddTop(layer, children[i], a.override_redirect);
        if (a.override_redirect && a.map_state != IsUnmapped) layer.keyboard.newOverrides.push_back(children[i]);
    }
    if (children) XFree(children);
}

// Whether any client holds the keyboard now: a grab of the layer's own unmapped window fails,
// with AlreadyGrabbed while another client holds it, and else with GrabNotViewable.
bool GrabHeld(Layer& layer) {
    const int answer =
        XGrabKeyboard(layer.display, layer.keyboard.probe, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (answer == GrabSuccess) {
        XUngrabKeyboard(layer.display, CurrentTime);
        return false;
    }
    return answer == AlreadyGrabbed || answer == GrabFrozen;
}

void Forget(std::vector<::Window>& windows, ::Window w) {
    windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
}

void Hold(KeyboardState& k, Holder holder, ::Window client = 0, bool guessed = false) {
    k.holder = holder;
    k.client = client;
    k.guessed = guessed;
}

// A focus event of a grab's start: FocusIn goes to the grab window and to its ancestors
// (virtually), so the first followed window it reaches tells whose the grab is.
void NoteGrabStart(Layer& layer, const XFocusChangeEvent& f) {
    KeyboardState& k = layer.keyboard;
    if (f.type == FocusOut && f.detail == NotifyInferior && IsClient(layer, f.window)) {
        Hold(k, Holder::Client, f.window);  // to a window inside the client: the game's own
        return;
    }
    if (f.type == FocusOut) {
        // The keyboard leaves this window for the grab window: whose, the FocusIn says, where the
        // layer sees it.
        Hold(k, Holder::Unknown);
        return;
    }
    const bool virtualOnly = f.detail == NotifyVirtual || f.detail == NotifyNonlinearVirtual;
    if (IsClient(layer, f.window)) {
        Hold(k, Holder::Client, f.window);  // the client's own window, or one inside it
    } else if (f.window == layer.root) {
        if (!virtualOnly) Hold(k, Holder::Other);  // the root itself: the window manager's
    } else {
        auto top = k.tops.find(f.window);
        if (top == k.tops.end()) {
            // Followed until a moment ago (framed since): the window itself, which may be listed next.
            if (!virtualOnly) Hold(k, Holder::Other, f.window, true);
            return;
        }
        // A locker's or a menu's window; or a window at the root that no window manager lists yet
        // (a game that grabs before it is listed: it is the client's own once it is). Inside a
        // frame, the client's own event follows.
        if (top->second) Hold(k, Holder::Other);
        else if (!virtualOnly) Hold(k, Holder::Other, f.window);
        else Hold(k, Holder::Unknown);
    }
}

}  // namespace

void StartKeyboard(Layer& layer, bool track) {
    layer.keyboard = KeyboardState{};
    if (!track) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    layer.keyboard.probe = XCreateWindow(layer.display, layer.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                                         CWOverrideRedirect, &attributes);
    ReadTops(layer);
    int revert;
    ::Window focus = 0;
    XGetInputFocus(layer.display, &focus, &revert);
    layer.keyboard.focusNone = focus == None;
    // Who holds the keyboard is asked at the end of the first drain, once the list is read.
}

bool HandleFocusEvent(Layer& layer, const XEvent& event) {
    KeyboardState& k = layer.keyboard;
    const ::Window root = layer.root;
    switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root && event.xcreatewindow.window != k.probe)
                AddTop(layer, event.xcreatewindow.window, event.xcreatewindow.override_redirect);
            return true;
        case MapNotify:
            if (event.xmap.event != root) return false;
            if (event.xmap.override_redirect && k.tops.count(event.xmap.window))
                k.newOverrides.push_back(event.xmap.window);
            return true;
        case ReparentNotify:
            if (event.xreparent.event != root) return false;
            if (event.xreparent.parent == root) AddTop(layer, event.xreparent.window, event.xreparent.override_redirect);
            else RemoveTop(layer, event.xreparent.window);
            return true;
        case DestroyNotify:
            if (event.xdestroywindow.event != root) return false;
            k.tops.erase(event.xdestroywindow.window);
            Forget(k.newOverrides, event.xdestroywindow.window);
            return true;
        case UnmapNotify:
            if (event.xunmap.event != root) return false;
            Forget(k.newOverrides, event.xunmap.window);  // gone again: it holds no grab
            return true;
        case ConfigureNotify:
            return event.xconfigure.event == root;
        case GravityNotify:
        case CirculateNotify:
            return true;
        case FocusIn:
        case FocusOut:
            break;
        default:
            return false;
    }
    const XFocusChangeEvent& f = event.xfocus;
    if (f.detail == NotifyPointer) return true;  // the window under the pointer, not the focus
    if (f.window == root && f.detail == NotifyDetailNone) k.focusNone = f.type == FocusIn;
    switch (f.mode) {
        case NotifyNormal:  // a change of focus with no grab
        case NotifyUngrab:  // a grab's end
            Hold(k, Holder::Nobody);
            break;
        case NotifyGrab:
            NoteGrabStart(layer, f);
            break;
        case NotifyWhileGrabbed:  // a grab holds, whether or not the layer saw it begin
            if (k.holder == Holder::Nobody) Hold(k, Holder::Unknown);
            break;
    }
    return true;
}

void NoteListedClient(Layer& layer, ::Window w) {
    KeyboardState& k = layer.keyboard;
    k.newClients.push_back(w);
    k.appeared = true;
    if (k.holder == Holder::Other && k.client == w) Hold(k, Holder::Client, w);
}

void SettleKeyboard(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (!layer.windows.tracked) return;
    const bool appeared = k.appeared || !k.newOverrides.empty();
    // Ask where the events leave it open: a grab whose window was not followed, windows that
    // appeared since the last call (they may have grabbed before the layer followed them), and
    // while the focus is None, where a grab sends nothing.
    const bool ask = k.holder == Holder::Unknown || ((k.guessed || k.holder == Holder::Nobody) && appeared) ||
                     (k.focusNone && k.holder == Holder::Nobody);
    if (ask) {
        if (!GrabHeld(layer)) {
            Hold(k, Holder::Nobody);
        } else if (k.holder == Holder::Unknown || k.holder == Holder::Nobody) {
            // A grab that began where the layer could not see it. A locker or a menu that came
            // holds it: that much is sure. A newly listed client may be a game that grabbed as it
            // was mapped (with the focus on another window: where it is None, a locker's grab is
            // as likely, and the safe guess is taken). Else another client's, until a client is
            // listed.
            if (!k.newOverrides.empty()) Hold(k, Holder::Other);
            else if (!k.newClients.empty() && !k.focusNone) Hold(k, Holder::Client, k.newClients.back(), true);
            else Hold(k, Holder::Other, 0, true);
        } else if (k.holder == Holder::Other && k.guessed && !k.newClients.empty() && !k.focusNone) {
            // A game that grabbed before it was listed. (A locker or a menu that comes while
            // another client holds the keyboard cannot take it.)
            Hold(k, Holder::Client, k.newClients.back(), true);
        }
    }
    k.newOverrides.clear();
    k.newClients.clear();
    k.appeared = false;
}

bool KeyboardTakenAway(Layer& layer) {
    const KeyboardState& k = layer.keyboard;
    return layer.windows.tracked && k.holder != Holder::Nobody && k.holder != Holder::Client;
}

}  // namespace X11Layer
