// Where the keyboard follows the pointer on X11: with the focus PointerRoot (twm as it comes, a
// bare X server before any client sets the focus) or on the root itself, the keys go to the window
// under the pointer, and that window is in front. The layer follows the root's child that holds the
// pointer from the pointer entering and leaving those windows, asked for only while the focus is
// so, and asks the server where the pointer is only as the focus comes to follow it, a window
// appears at the root, or a grab of the pointer ends (whose crossings the server tells only the
// grabbing client): never in a pass.
#include "platform/x11/x11_focus.h"
#include "platform/x11/x11_layer.h"
#include "platform/x11/x11_pass_view.h"

namespace X11Layer {

namespace {

// The root's child that holds the pointer, as the server says now; 0 over the root itself.
::Window AskPointerTop(Layer& layer) {
    ::Window root, child = 0;
    int rx, ry, wx, wy;
    unsigned mask;
    return XQueryPointer(layer.display, layer.root, &root, &child, &rx, &ry, &wx, &wy, &mask) ? child : 0;
}

}  // namespace

::Window ClientIn(Display* d, ::Window top) {
    if (top == 0) return 0;
    if (NamesClass(d, top)) return top;
    return FindBelow(d, top, 1, [d](::Window w) { return NamesClass(d, w) ? Judged::Found : Judged::Frame; });
}

void NoteFocusMode(Layer& layer, const XFocusChangeEvent& f) {
    // A focus event of a grab moves the keyboard, not the focus. FocusIn comes to the ancestors
    // first, the focus window last: to the root itself (detail inferior, ancestor or nonlinear)
    // where the focus is the root, to it with PointerRoot where it is PointerRoot.
    KeyboardState& k = layer.keyboard;
    if (f.type != FocusIn || (f.mode != NotifyNormal && f.mode != NotifyWhileGrabbed) || f.detail == NotifyPointer)
        return;
    bool follows = false;
    if (f.window == layer.root)
        follows = f.detail == NotifyPointerRoot || f.detail == NotifyInferior || f.detail == NotifyAncestor ||
                  f.detail == NotifyNonlinear;
    if (follows == k.followsPointer) return;
    k.followsPointer = follows;
    k.pointerModeChanged = true;
    k.pointerStale = follows;
}

bool HandleCrossingEvent(Layer& layer, const XEvent& event) {
    if (event.type != EnterNotify && event.type != LeaveNotify) return false;
    KeyboardState& k = layer.keyboard;
    const XCrossingEvent& c = event.xcrossing;
    if (!k.followsPointer || !k.tops.count(c.window)) return true;
    if (c.mode == NotifyUngrab) {
        k.pointerStale = true;  // it may have moved while another client held it
        return true;
    }
    if (c.mode != NotifyNormal) return true;  // a grab's start: the pointer has not moved
    // Into a window at the root, or into one inside it (inferior): the pointer is in it. Out of it
    // into one inside it: still in it.
    if (event.type == EnterNotify) k.pointerTop = c.window;
    else if (c.detail != NotifyInferior && k.pointerTop == c.window) k.pointerTop = 0;
    return true;
}

void SettlePointer(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (k.pointerModeChanged) {
        k.pointerModeChanged = false;
        for (const auto& top : k.tops) SelectFollowed(layer, top.first);
    }
    if (!k.followsPointer) {
        k.pointerTop = 0;
        k.pointerStale = false;
        return;
    }
    // A window at the root that came may hold the pointer before its crossings were asked for.
    if (!k.pointerStale && !k.appeared) return;
    ChangeWatch watch(layer);
    k.pointerStale = false;
    // The crossings the server sent before its answer are taken in first, each in its turn; the
    // answer then says where the pointer is, and what it sent after is taken in after.
    const unsigned long serial = NextRequest(layer.display);
    const ::Window top = AskPointerTop(layer);
    TakeInQueued(layer, serial);
    k.pointerTop = k.tops.count(top) ? top : 0;
}

::Window ClientUnderPointer(Layer& layer) {
    KeyboardState& k = layer.keyboard;
    if (k.pointerTop == 0) return 0;
    // Found once for the window, and again once the windows at the root have changed (a client
    // framed, a frame gone).
    if (k.pointerClientOf != k.pointerTop || k.pointerClientAt != layer.windows.treeChanges) {
        k.pointerClient = ClientIn(layer.display, k.pointerTop);
        k.pointerClientOf = k.pointerTop;
        k.pointerClientAt = layer.windows.treeChanges;
    }
    return k.pointerClient;
}

::Window QueryClientUnderPointer(Layer& layer) { return ClientIn(layer.display, AskPointerTop(layer)); }

}  // namespace X11Layer
