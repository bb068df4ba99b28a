#include "platform/x11/x11_keyboard_holder.h"

namespace KeyboardHolder {

State Next(const State& now, Event event, Window window, const Focus& focus) {
    // A grab that holds though no event showed it begin. With the focus inside a listed client,
    // that client's own (on the window that has the focus, or inside it); else as likely a locker's
    // as anyone's.
    const State unseen = focus.none           ? State{Kind::Unknown, 0, Start::WhileFocusNone}
                         : focus.client != 0  ? State{Kind::Game, focus.client, Start::Seen}
                                              : State{Kind::Unknown, 0, Start::Unseen};
    switch (event) {
        // A grab's start names its holder, whatever held before: another client's grab would have
        // made this one fail, and sent nothing.
        case Event::GrabOnClient: return {Kind::Game, window, Start::Seen};
        case Event::GrabOnRoot:
        case Event::GrabOnOverride: return {Kind::Other, 0, Start::Seen};
        case Event::GrabOnUnlisted: return {Kind::Unlisted, window, Start::Seen};
        case Event::GrabElsewhere: return {Kind::Unknown, 0, Start::Seen};
        // Its end, or a focus that moved with no grab, or the server's word: nothing holds.
        case Event::GrabEnds:
        case Event::FocusMoved:
        case Event::FoundFree: return {};
        // A grab holds: the one known, or one whose start went unseen.
        case Event::FocusMovedWhileGrabbed:
        case Event::FoundHeld: return now.kind == Kind::Free ? unseen : now;
        case Event::HeldAtStart: return {Kind::Unknown, 0, Start::AtLayerStart};
        // The window at the root that holds it is a client: the grab is the client's own.
        case Event::Listed:
            return now.kind == Kind::Unlisted && now.window == window ? State{Kind::Game, window, Start::Seen} : now;
        // A client that holds its grab, listed no more: a window that no window manager lists.
        case Event::ClientGone:
            return now.kind == Kind::Game && now.window == window ? State{Kind::Unlisted, window, Start::Seen} : now;
    }
    return now;
}

bool ClientsMayBeInFront(const State& now) { return now.kind == Kind::Free || now.kind == Kind::Game; }

}  // namespace KeyboardHolder
