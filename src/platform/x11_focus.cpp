// Who holds the keyboard on X11: the focus and keyboard grabs, followed from focus events
// (x11_layer.h tells how).
#include <algorithm>
#include <chrono>

#include "platform/x11_layer.h"

namespace X11Layer {

namespace {

using Holder = KeyboardState::Holder;

// A window comes at the root (made there, mapped, or framed): when, for the guesses of whose a
// grab is. The record is dropped when the window is listed or destroyed, and is bounded: a window
// without one counts as there before the start, which never takes a guessed grab.
constexpr size_t kAppearancesKept = 4096;

void NoteAppeared(KeyboardState& k, ::Window w) {
    if (k.appearedIn.size() >= kAppearancesKept) k.appearedIn.clear();
    k.appearedIn[w] = k.drain;
}

// A top-level window of the root: its events are followed for the focus, and it counts as new.
void AddTop(Layer& layer, ::Window w, bool overrideRedirect) {
    layer.keyboard.tops[w] = overrideRedirect;
    layer.keyboard.appeared = true;
    NoteAppeared(layer.keyboard, w);
    SelectFollowed(layer, w);
}

void RemoveTop(Layer& layer, ::Window w) {
    if (!layer.keyboard.tops.erase(w)) return;
    SelectFollowed(layer, w);
    ForgetOwned(layer, w);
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
        NoteMadeAtRoot(layer, children[i], a.x, a.y, a.width, a.height, a.border_width, a.c_class == InputOnly);
        layer.keyboard.appearedIn.erase(children[i]);  // there before the start
        if (a.override_redirect && a.map_state != IsUnmapped) layer.keyboard.newOverrides.push_back(children[i]);
    }
    if (children) XFree(children);
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether any client holds the keyboard now: a grab of the layer's own unmapped window fails,
// with AlreadyGrabbed while another client holds it, and else with GrabNotViewable.
bool GrabHeld(Layer& layer) {
    layer.keyboard.askedAtMs = NowMs();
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
        case CreateNotify: {
            const XCreateWindowEvent& c = event.xcreatewindow;
            if (c.parent == root && c.window != k.probe) {
                AddTop(layer, c.window, c.override_redirect);
                NoteMadeAtRoot(layer, c.window, c.x, c.y, c.width, c.height, c.border_width, -1);
            }
            return true;
        }
        case MapNotify:
            if (event.xmap.event != root) return false;
            k.stirred = true;
            NoteAppeared(k, event.xmap.window);
            if (event.xmap.override_redirect && k.tops.count(event.xmap.window))
                k.newOverrides.push_back(event.xmap.window);
            return true;
        case ReparentNotify:
            if (event.xreparent.event != root) return false;
            if (event.xreparent.parent == root) AddTop(layer, event.xreparent.window, event.xreparent.override_redirect);
            else RemoveTop(layer, event.xreparent.window);
            NoteAppeared(k, event.xreparent.window);  // framed: about to be mapped in its frame
            return true;
        case DestroyNotify:
            if (event.xdestroywindow.event != root) return false;
            k.tops.erase(event.xdestroywindow.window);
            ForgetOwned(layer, event.xdestroywindow.window);
            k.appearedIn.erase(event.xdestroywindow.window);
            Forget(k.newOverrides, event.xdestroywindow.window);
            return true;
        case UnmapNotify:
            if (event.xunmap.event != root) return false;
            k.stirred = true;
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
    k.stirred = true;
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
    const auto seen = k.appearedIn.find(w);
    k.newClients.push_back({w, seen == k.appearedIn.end() ? 0 : seen->second});
    if (seen != k.appearedIn.end()) k.appearedIn.erase(seen);
    k.appeared = true;
    if (k.holder == Holder::Other && k.client == w) Hold(k, Holder::Client, w);
}

void NoteStir(Layer& layer) { layer.keyboard.stirred = true; }

namespace {

// The newly listed client that may hold a grab first known in the drain heldSince: the one that
// appeared last, after the layer started and no later than that drain. None while the focus is
// None, where a locker's grab is as likely and the safe guess is taken.
::Window GrabCandidate(const KeyboardState& k) {
    if (k.focusNone) return 0;
    for (auto it = k.newClients.rbegin(); it != k.newClients.rend(); ++it)
        if (it->appearedIn != 0 && it->appearedIn <= k.heldSince) return it->window;
    return 0;
}

// Asks the server whether a grab holds, and settles whose it is where the events did not say.
void Ask(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (!GrabHeld(layer)) {
        Hold(k, Holder::Nobody);
        k.heldSince = 0;
        return;
    }
    const bool firstKnown = k.holder == Holder::Unknown || k.holder == Holder::Nobody;
    if (k.heldSince == 0) k.heldSince = k.drain;
    // A grab that began where the layer could not see it: a locker or a menu that came holds it,
    // that much is sure. Else a newly listed client's that was there when the grab was first known
    // (a game that grabbed as it was mapped, or before the window manager listed it); else
    // another client's, and it stays so until its end is seen.
    const ::Window candidate = GrabCandidate(k);
    if (firstKnown && !k.newOverrides.empty()) Hold(k, Holder::Other);
    else if ((firstKnown || (k.holder == Holder::Other && k.guessed)) && candidate) Hold(k, Holder::Client, candidate, true);
    else if (firstKnown) Hold(k, Holder::Other, 0, true);
}

}  // namespace

void SettleKeyboard(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (!layer.windows.tracked) return;
    const bool appeared = k.appeared || !k.newOverrides.empty();
    // Where the events leave it open: a grab whose window was not followed; windows that appeared
    // (they may have grabbed before the layer followed them); while the focus is None, where a grab
    // sends nothing, anything that happened.
    const bool unsure = k.holder == Holder::Nobody || k.guessed;
    if (k.holder == Holder::Unknown || (unsure && appeared) || (k.focusNone && unsure && k.stirred)) Ask(layer);
    // A grab's start or end seen in the events: the grab that holds is known from this drain.
    if (k.holder == Holder::Nobody) k.heldSince = 0;
    else if (k.heldSince == 0) k.heldSince = k.drain;
    k.newOverrides.clear();
    k.newClients.clear();
    k.appeared = false;
    k.stirred = false;
    ++k.drain;
}

void RecheckUnseenGrab(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (!layer.windows.tracked || !k.focusNone || !(k.holder == Holder::Nobody || k.guessed)) return;
    if (NowMs() - k.askedAtMs < 100.0) return;
    Ask(layer);
    if (k.holder == Holder::Nobody) k.heldSince = 0;
    else if (k.heldSince == 0) k.heldSince = k.drain;
}

bool KeyboardTakenAway(Layer& layer) {
    const KeyboardState& k = layer.keyboard;
    return layer.windows.tracked && k.holder != Holder::Nobody && k.holder != Holder::Client;
}

}  // namespace X11Layer
