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
#pragma once

#include <X11/Xlib.h>

#include <unordered_map>
#include <unordered_set>

#include "platform/x11/x11_keyboard_holder.h"

namespace X11Layer {

struct Layer;

struct KeyboardState {
    KeyboardHolder::State holder;
    std::unordered_map<::Window, bool> tops;  // the root's children, followed: override-redirect or not
    // Windows framed since the layer saw them at the root, followed until listed or destroyed: a
    // game's window that grabs the keyboard before the window manager lists it.
    std::unordered_set<::Window> framed;
    ::Window focus = 0;        // the followed window the focus was last seen entering; 0: none known
    ::Window probe = 0;        // an unmapped window of the layer's own, to ask whether a grab holds
    double askedAtMs = -1e9;   // when the server was last asked, on the steady clock
    bool focusNone = false;    // the focus is None: a grab taken meanwhile sends no event
    bool stirred = false;      // a focus or map event, or a new active window, since the last drain
    bool appeared = false;     // a window came at the root, or a client was listed, since then
    bool lookWanted = false;   // the window in front was asked for since the click thread's last idle
    // Where the focus is PointerRoot or the root itself (twm as it comes, a bare X server), the
    // keyboard goes to the window under the pointer: the root's child the pointer is in, followed
    // from the pointer entering and leaving those windows (x11_pointer_focus.cpp).
    bool followsPointer = false;
    bool pointerStale = false;        // to be asked again: the focus came to follow it, a grab ended...
    bool pointerModeChanged = false;  // the windows at the root to select again for the crossings
    ::Window pointerTop = 0;
    // The client window in pointerClientOf, found at that WindowState::treeChanges; none found
    // yet where pointerClientOf is 0.
    ::Window pointerClient = 0;
    ::Window pointerClientOf = 0;
    unsigned long pointerClientAt = 0;
};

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
// Whether that settling has something to do.
bool KeyboardUnsettled(const Layer& layer);
// The keyboard that follows the pointer (x11_pointer_focus.cpp): what a focus event says of where
// the focus is; the pointer crossing the windows at the root; the question where the pointer is,
// settled after a drain; the client window that has the keyboard so, 0 for none.
void NoteFocusMode(Layer& layer, const XFocusChangeEvent& f);
bool HandleCrossingEvent(Layer& layer, const XEvent& event);
void SettlePointer(Layer& layer);
::Window ClientUnderPointer(Layer& layer);
// The same asked afresh: the root's child under the pointer, and the client window in it.
::Window QueryClientUnderPointer(Layer& layer);
// The client window in a window at the root: itself where it names a class, else the top-most
// window inside it that does.
::Window ClientIn(Display* d, ::Window top);

// The window in front is asked for: while the focus is None, where a grab sends no event, asks the
// server again, at most every 100 ms.
void LookForUnseenGrab(Layer& layer);
// The milliseconds until that look is due; -1 where none will be.
int MsUntilLook(const Layer& layer);
// The one question: may a listed client's window be in front now, and do the keys read as they
// are? Not while another client holds the keyboard.
bool MayBeInFront(const Layer& layer);

}  // namespace X11Layer
