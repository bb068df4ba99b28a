// Who holds the keyboard: the transition function, row by row, from every kind of state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/x11_keyboard_holder.h"

namespace {

using namespace KeyboardHolder;

constexpr Window kGame = 0x400007, kOther = 0x600007, kLocker = 0x800001;

const State kFree{};
const State kGameHolds{Kind::Game, kGame, Start::Seen};
const State kUnlistedHolds{Kind::Unlisted, kGame, Start::Seen};
const State kOtherHolds{Kind::Other, 0, Start::Seen};
const State kUnknownAtStart{Kind::Unknown, 0, Start::AtLayerStart};
const State kUnknownWhileNone{Kind::Unknown, 0, Start::WhileFocusNone};
const State kUnknownUnseen{Kind::Unknown, 0, Start::Unseen};
const State kUnknownSeen{Kind::Unknown, 0, Start::Seen};

const Focus kOnNothing{};
const Focus kNone{true, 0};
const Focus kInGame{false, kGame};

std::string Name(const State& s) {
    const char* kinds[] = {"Free", "Game", "Unlisted", "Other", "Unknown"};
    const char* starts[] = {"seen", "at the start", "while the focus was None", "unseen"};
    return std::string(kinds[static_cast<int>(s.kind)]) + "(" + std::to_string(s.window) + ", " +
           starts[static_cast<int>(s.start)] + ")";
}

}  // namespace

TEST(KeyboardHolder, TheTransitionTable) {
    struct Row {
        const char* what;
        State now;
        Event event;
        Window window;
        Focus focus;
        State next;
    };
    const std::vector<Row> rows = {
        // A grab's start names its holder, whatever held before.
        {"the game grabs on its window", kFree, Event::GrabOnClient, kGame, kOnNothing, kGameHolds},
        {"the game grabs while a grab of unknown holder holds (it ended unseen)", kUnknownAtStart,
         Event::GrabOnClient, kGame, kOnNothing, kGameHolds},
        {"the window manager grabs on the root", kGameHolds, Event::GrabOnRoot, 0, kInGame, kOtherHolds},
        {"a locker grabs on its override-redirect window", kFree, Event::GrabOnOverride, kLocker, kInGame, kOtherHolds},
        {"a window no window manager lists grabs", kFree, Event::GrabOnUnlisted, kGame, kOnNothing, kUnlistedHolds},
        {"the keyboard leaves the focus for a window the event does not name", kFree, Event::GrabElsewhere, 0,
         kInGame, kUnknownSeen},
        {"the keyboard leaves the game for a locker's window", kGameHolds, Event::GrabElsewhere, 0, kInGame,
         kUnknownSeen},
        // A grab's end, or the focus moved with no grab: nothing holds.
        {"the game lets go", kGameHolds, Event::GrabEnds, 0, kInGame, kFree},
        {"a grab held at the start ends", kUnknownAtStart, Event::GrabEnds, 0, kOnNothing, kFree},
        {"the focus moves with no grab", kOtherHolds, Event::FocusMoved, 0, kOnNothing, kFree},
        {"the server finds no grab", kUnknownWhileNone, Event::FoundFree, 0, kNone, kFree},
        // A grab holds that no event showed begin.
        {"found while the focus is None", kFree, Event::FoundHeld, 0, kNone, kUnknownWhileNone},
        {"found with the focus inside the game: on the game's own window", kFree, Event::FoundHeld, 0, kInGame,
         kGameHolds},
        {"found with the focus on no listed client", kFree, Event::FoundHeld, 0, kOnNothing, kUnknownUnseen},
        {"the focus moves while grabbed, the focus having been None", kFree, Event::FocusMovedWhileGrabbed, 0, kNone,
         kUnknownWhileNone},
        {"the focus moves while grabbed, out of the game", kFree, Event::FocusMovedWhileGrabbed, 0, kInGame,
         kGameHolds},
        {"the focus moves while grabbed, from no listed client", kFree, Event::FocusMovedWhileGrabbed, 0, kOnNothing,
         kUnknownUnseen},
        {"held as the layer starts, the focus in the game", kFree, Event::HeldAtStart, 0, kInGame, kUnknownAtStart},
        // A grab known holds on: nothing the focus or the server says of it changes whose it is.
        {"found again while the game's grab holds", kGameHolds, Event::FoundHeld, 0, kOnNothing, kGameHolds},
        {"found again, the focus now in the game, a grab begun while it was None", kUnknownWhileNone,
         Event::FoundHeld, 0, kInGame, kUnknownWhileNone},
        {"the focus moves into the game while a grab held at the start holds", kUnknownAtStart,
         Event::FocusMovedWhileGrabbed, 0, kInGame, kUnknownAtStart},
        {"the focus moves while another's grab holds", kOtherHolds, Event::FocusMovedWhileGrabbed, 0, kInGame,
         kOtherHolds},
        // The window at the root that holds it is listed: the client's own; another window's listing,
        // or one while the holder is unknown, changes nothing.
        {"the grabbing window is listed", kUnlistedHolds, Event::Listed, kGame, kOnNothing, kGameHolds},
        {"another window is listed", kUnlistedHolds, Event::Listed, kOther, kOnNothing, kUnlistedHolds},
        {"a window is listed while a grab begun with the focus None holds", kUnknownWhileNone, Event::Listed, kGame,
         kInGame, kUnknownWhileNone},
        {"a window is listed while nothing holds", kFree, Event::Listed, kGame, kInGame, kFree},
        // A client that holds its own grab is listed no more: a window no window manager lists.
        {"the game, holding its grab, withdrawn", kGameHolds, Event::ClientGone, kGame, kInGame, kUnlistedHolds},
        {"another client withdrawn while the game holds its grab", kGameHolds, Event::ClientGone, kOther, kInGame,
         kGameHolds},
    };
    for (const Row& r : rows) {
        const State next = Next(r.now, r.event, r.window, r.focus);
        EXPECT_TRUE(next == r.next) << r.what << ": " << Name(next) << ", expected " << Name(r.next);
    }
}

TEST(KeyboardHolder, OnlyNoGrabOrTheGamesOwnLeaveTheFrontToTheWindowManager) {
    struct Row {
        State now;
        bool front;
    };
    for (const Row& r : {Row{kFree, true}, Row{kGameHolds, true}, Row{kUnlistedHolds, false}, Row{kOtherHolds, false},
                         Row{kUnknownAtStart, false}, Row{kUnknownWhileNone, false}, Row{kUnknownUnseen, false},
                         Row{kUnknownSeen, false}})
        EXPECT_EQ(ClientsMayBeInFront(r.now), r.front) << Name(r.now);
}
