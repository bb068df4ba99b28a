// Who holds the keyboard on X11: the focus events of the root, of every window at the root and of
// the listed clients, told apart by mode and by what their window is, and the server asked where
// no event can tell (x11_layer.h tells when). x11_keyboard_holder.cpp decides.
#include <chrono>

#include "platform/x11/x11_focus.h"

#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_pass_view.h"

namespace X11Layer {

namespace {

using KeyboardHolder::Event;
using KeyboardHolder::Kind;

// A client that a window manager lists: with no list at all (no window manager), none is.
bool Managed(const Layer& layer, ::Window w) { return layer.windows.listPresent && IsClient(layer, w); }

void Move(Layer& layer, Event event, ::Window w = 0) {
    KeyboardState& k = layer.keyboard;
    const KeyboardHolder::Focus focus{k.focusNone, Managed(layer, k.focus) ? k.focus : 0};
    k.holder = KeyboardHolder::Next(k.holder, event, w, focus);
}

// A top-level window of the root: its events are followed for the focus.
void AddTop(Layer& layer, ::Window w, bool overrideRedirect) {
    layer.keyboard.tops[w] = overrideRedirect;
    layer.keyboard.appeared = true;
    SelectFollowed(layer, w);
}

// Framed by a window manager: followed until it is listed or destroyed.
void Framed(Layer& layer, ::Window w) {
    if (!layer.keyboard.tops.erase(w)) return;
    if (!IsClient(layer, w)) layer.keyboard.framed.insert(w);
    SelectFollowed(layer, w);
}

// The windows at the root when the layer starts.
void ReadTops(Layer& layer) {
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(layer.display, layer.root, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(layer.display, children[i], &a) || children[i] == layer.keyboard.probe) continue;
        AddTop(layer, children[i], a.override_redirect);
        NoteMadeAtRoot(layer, children[i], a.x, a.y, a.width, a.height, a.border_width, a.c_class == InputOnly);
    }
    if (children) XFree(children);
}

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whether any client holds the keyboard now: a grab of the layer's own unmapped window fails,
// with AlreadyGrabbed while another client holds it, and else with GrabNotViewable. serial is the
// number of the request that asks.
bool GrabHeld(Layer& layer, unsigned long* serial = nullptr) {
    layer.keyboard.askedAtMs = NowMs();
    if (serial) *serial = NextRequest(layer.display);
    const int answer =
        XGrabKeyboard(layer.display, layer.keyboard.probe, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (answer == GrabSuccess) {
        XUngrabKeyboard(layer.display, CurrentTime);
        return false;
    }
    return answer == AlreadyGrabbed || answer == GrabFrozen;
}

// The server's answer comes after every event it sent before, which Xlib queued while it waited:
// those are taken in first, each in its turn, and the answer then moves the holder as it stands
// at the answer. What the server sent after it is taken in after.
void Ask(Layer& layer) {
    ChangeWatch watch(layer);  // what may be in front changes with the answer
    unsigned long serial = 0;
    const bool held = GrabHeld(layer, &serial);
    TakeInQueued(layer, serial);
    Move(layer, held ? Event::FoundHeld : Event::FoundFree);
}

// What a focus event of a grab's start says of its holder, by its window: FocusOut goes to the
// window the keyboard leaves and its ancestors, FocusIn to the grab window and its ancestors
// (virtually). The grab window is this window or inside it for a FocusIn, and for a FocusOut toward
// an inferior; else the FocusIn says whose it is, where the layer follows the grab window. False
// for an event that says nothing: the root as an ancestor of every window.
bool GrabStart(const Layer& layer, const XFocusChangeEvent& f, Event* event) {
    const bool inside = f.type == FocusIn || f.detail == NotifyInferior;
    const bool itself = f.type == FocusIn && f.detail != NotifyVirtual && f.detail != NotifyNonlinearVirtual;
    if (!inside) {
        *event = Event::GrabElsewhere;
    } else if (Managed(layer, f.window)) {
        *event = Event::GrabOnClient;  // the client's window, or one inside it
    } else if (f.window == layer.root) {
        if (!itself) return false;
        *event = Event::GrabOnRoot;  // the root itself: the window manager's
    } else {
        // A locker's or a menu's window; else a window at the root that no window manager lists
        // (yet), or one framed since the layer saw it at the root. A frame's client, listed, has
        // its own event next.
        const auto top = layer.keyboard.tops.find(f.window);
        *event = top != layer.keyboard.tops.end() && top->second ? Event::GrabOnOverride : Event::GrabOnUnlisted;
    }
    return true;
}

}  // namespace

void StartKeyboard(Layer& layer, bool track) {
    KeyboardState& k = layer.keyboard;
    k = KeyboardState{};
    if (!track) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    k.probe = XCreateWindow(layer.display, layer.root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent,
                            CWOverrideRedirect, &attributes);
    int revert;
    ::Window focus = 0;
    XGetInputFocus(layer.display, &focus, &revert);
    k.focusNone = focus == None;
    // The windows at the root are followed for the pointer's crossings too, where the keyboard
    // follows the pointer.
    k.followsPointer = focus == PointerRoot || focus == layer.root;
    k.pointerStale = k.followsPointer;
    ReadTops(layer);
    // A grab that holds now began where the layer could not see it.
    if (GrabHeld(layer)) Move(layer, Event::HeldAtStart);
    k.appeared = false;
}

bool HandleFocusEvent(Layer& layer, const XEvent& event) {
    KeyboardState& k = layer.keyboard;
    const ::Window root = layer.root;
    // The windows at the root: with no window manager's list, each lookup walks them.
    unsigned long& treeChanges = layer.windows.treeChanges;
    switch (event.type) {
        case CreateNotify: {
            const XCreateWindowEvent& c = event.xcreatewindow;
            if (c.parent == root && c.window != k.probe) {
                AddTop(layer, c.window, c.override_redirect);
                NoteMadeAtRoot(layer, c.window, c.x, c.y, c.width, c.height, c.border_width, -1);
                ++treeChanges;
            }
            return true;
        }
        case MapNotify:
            if (event.xmap.event != root) return false;
            k.stirred = true;
            k.appeared = true;
            ++treeChanges;
            return true;
        case ReparentNotify:
            if (event.xreparent.event != root) return false;
            if (event.xreparent.parent == root) AddTop(layer, event.xreparent.window, event.xreparent.override_redirect);
            else Framed(layer, event.xreparent.window);
            ++treeChanges;
            return true;
        case DestroyNotify:
            if (event.xdestroywindow.event != root) return false;
            k.tops.erase(event.xdestroywindow.window);
            if (k.pointerTop == event.xdestroywindow.window) k.pointerStale = true;
            ForgetFocusOf(layer, event.xdestroywindow.window);
            ForgetOwned(layer, event.xdestroywindow.window);
            ++treeChanges;
            return true;
        case UnmapNotify:
            if (event.xunmap.event != root) return false;
            k.stirred = true;
            ++treeChanges;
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
    NoteFocusMode(layer, f);
    Event grab;
    switch (f.mode) {
        case NotifyNormal:
            Move(layer, Event::FocusMoved);
            break;
        case NotifyUngrab:
            Move(layer, Event::GrabEnds);
            break;
        case NotifyWhileGrabbed:
            Move(layer, Event::FocusMovedWhileGrabbed);
            break;
        case NotifyGrab:
            if (GrabStart(layer, f, &grab)) Move(layer, grab, f.window);
            break;
    }
    // After the move, which the focus before it decides: where the focus is now. A grab moves the
    // keyboard, not the focus. FocusIn comes to the ancestors first, the focus window last.
    if (f.mode == NotifyNormal || f.mode == NotifyWhileGrabbed) {
        if (f.type == FocusIn) k.focus = f.window == root ? 0 : f.window;
        else if (f.window == k.focus && f.detail != NotifyInferior) k.focus = 0;
    }
    if (f.window == root && f.detail == NotifyDetailNone) k.focusNone = f.type == FocusIn;
    return true;
}

void NoteListedClient(Layer& layer, ::Window w, bool added) {
    Move(layer, Event::Listed, w);
    if (!added) return;
    layer.keyboard.framed.erase(w);
    layer.keyboard.appeared = true;
}

void ForgetFocusOf(Layer& layer, ::Window w) {
    KeyboardState& k = layer.keyboard;
    k.framed.erase(w);
    if (k.focus == w) k.focus = 0;
}

void NoteClientGone(Layer& layer, ::Window w) {
    Move(layer, Event::ClientGone, w);
    if (layer.keyboard.focus == w && !layer.keyboard.tops.count(w)) layer.keyboard.focus = 0;
}

void NoteStir(Layer& layer) { layer.keyboard.stirred = true; }

bool KeyboardUnsettled(const Layer& layer) {
    const KeyboardState& k = layer.keyboard;
    return layer.windows.tracked && (k.stirred || k.appeared || k.pointerStale || k.pointerModeChanged);
}

void SettleKeyboard(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (!layer.windows.tracked) return;
    // Where a grab may have begun, or one of unknown holder ended, with no event the layer sees:
    // while the focus is None, after anything that happened; between windows that came since the
    // last drain (the focus on one of them). The game's own ends with an event on its window.
    if (k.holder.kind != Kind::Game && ((k.focusNone && k.stirred) || k.appeared)) Ask(layer);
    SettlePointer(layer);
    k.stirred = false;
    k.appeared = false;
}

namespace {

constexpr double kLookEveryMs = 100.0;

// While the focus is None a grab that begins sends nothing, and one whose holder no event showed
// may end unseen: the server is asked again.
bool LookWorthIt(const Layer& layer) {
    return layer.windows.tracked && layer.keyboard.focusNone && layer.keyboard.holder.kind != Kind::Game;
}

}  // namespace

void LookForUnseenGrab(Layer& layer) {
    layer.keyboard.lookWanted = true;
    if (LookWorthIt(layer) && NowMs() - layer.keyboard.askedAtMs >= kLookEveryMs) Ask(layer);
}

int MsUntilLook(const Layer& layer) {
    if (!LookWorthIt(layer)) return -1;
    const double left = layer.keyboard.askedAtMs + kLookEveryMs - NowMs();
    return left > 0 ? static_cast<int>(left) + 1 : 0;
}

bool MayBeInFront(const Layer& layer) {
    return !layer.windows.tracked || KeyboardHolder::ClientsMayBeInFront(layer.keyboard.holder);
}

}  // namespace X11Layer
