// Who holds the keyboard on X11, as far as the X server's own events and answers show: one state,
// moved by one transition function. The X11 layer (x11_focus.cpp) tells each focus event apart by
// its mode and by what its window is, and asks the server whether a grab holds where no event can
// tell; this file decides.
//
// The safe side, everywhere: a grab is a listed client's own only where the X server's events
// show it: its start seen on the client's window or inside it, or on a window at the root that the
// window manager then lists; or a grab that sent no event at all while the focus was seen inside
// the client, since a grab anywhere else would have sent the client a focus event (a game that
// grabs the keyboard on its own window, which has the focus, sends none). A grab whose holder no
// event showed (begun while the focus was None, where X sends no event at all; held when the
// layer started; begun where the layer followed neither the grab window nor the focus) is another
// client's until its end is seen: a focus event of mode NotifyUngrab or NotifyNormal, or an answer
// of the server that no grab holds. While another client holds the keyboard (a locker, a menu, the
// window manager), no window is in front and every key and button reads as up, as behind the lock
// screen on Windows. A listed client's own grab (a game while it is played) changes nothing.
#pragma once

#include <cstdint>

namespace KeyboardHolder {

using Window = std::uintptr_t;

enum class Kind {
    Free,      // no grab holds
    Game,      // a listed client's own grab, begun where the layer saw it: window is the client
    Unlisted,  // the grab of a window at the root that no window manager lists (a locker's, a
               // menu's, or a game's that is listed next): window is that window
    Other,     // another client's: the window manager's on the root, an override-redirect window's
    Unknown,   // a grab holds whose holder no event showed
};

// What is known of the start of a grab of unknown holder.
enum class Start { Seen, AtLayerStart, WhileFocusNone, Unseen };

struct State {
    Kind kind = Kind::Free;
    Window window = 0;
    Start start = Start::Seen;
};

inline bool operator==(const State& a, const State& b) {
    return a.kind == b.kind && a.window == b.window && a.start == b.start;
}

enum class Event {
    // Focus events of mode NotifyGrab, told apart by their window: a grab begins (or moves).
    GrabOnClient,    // FocusIn on a listed client or inside one, or FocusOut toward a window inside one
    GrabOnRoot,      // FocusIn on the root itself: the window manager's
    GrabOnOverride,  // FocusIn on an override-redirect window at the root: a locker's, a menu's
    GrabOnUnlisted,  // FocusIn on a window at the root (or one framed since) that no window manager lists
    GrabElsewhere,   // FocusOut toward a window the event does not name, or FocusIn on a frame
    GrabEnds,        // mode NotifyUngrab
    FocusMoved,      // mode NotifyNormal: the focus moved, and no grab holds
    FocusMovedWhileGrabbed,  // mode NotifyWhileGrabbed: a grab holds
    Listed,          // the window manager lists a client
    ClientGone,      // a client is listed no more (withdrawn, or its window manager gone)
    FoundHeld,       // the server answers that a grab holds
    FoundFree,       // it answers that none does
    HeldAtStart,     // the layer starts while a grab holds
};

// Where the focus was before the event, as the events showed it: None, or inside a listed client
// (its window, or one inside it, with the layer following the client since before the focus came).
struct Focus {
    bool none = false;
    Window client = 0;  // 0: on no listed client, or not known
};

// The state after the event; window is the event's client or window.
State Next(const State& now, Event event, Window window, const Focus& focus);

// The one question the rest of the layer asks: may a listed client's window be in front now, and
// do keys and buttons read as they are? False while a grab holds that is not a listed client's own.
bool ClientsMayBeInFront(const State& now);

}  // namespace KeyboardHolder
