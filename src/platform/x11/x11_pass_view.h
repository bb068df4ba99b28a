// What a pass of the click thread reads of the layer's followed state, as one value, and the count
// of changes kept by it (wake_linux.h): whatever takes in the server's events or answers (a drain,
// a lock's release, a question about a grab) compares the value before and after, and counts a
// change only where it differs. So the idle is woken by what its pass would see and by nothing
// else: a title, a window moved or restacked with every lookup's answer as it was, another key or
// button, the wheel, a notice sent by another client, all taken in and changing nothing.
#pragma once

#include <X11/Xlib.h>

#include <array>

#include "platform/x11/x11_keyboard_holder.h"
#include "platform/x11/x11_windows.h"

namespace X11Layer {

struct Layer;

struct PassView {
    KeyboardHolder::State holder;
    // Each class looked up so far, in the order first asked: what a lookup answers. A fixed array:
    // the view is taken twice at every call that takes in events, a click's among them.
    std::array<::Window, kLookedFollowed> found{};
    ::Window focus = 0;
    ::Window pointerTop = 0;      // the window at the root the pointer is in, where the keys follow it
    ::Window active = 0;
    unsigned long treeChanges = 0;  // with no list, the walk of the tree's; the pointer's client's
    bool button = false;         // the primary button, as a pass reads it
    bool hotkey = false;         // the hotkey as last asked for: down,
    bool hotkeyPressed = false;  // or pressed since
    bool focusNone = false;      // (which says whether the window in front is looked at again)
    bool followsPointer = false;  // the keyboard follows the pointer, and no active window is named
    bool activePresent = false;
    bool listPresent = false;
};

bool operator==(const PassView& a, const PassView& b);
PassView ViewOf(const Layer& layer);

// Counts a change when the view differs at the end of the scope from its start. Scopes nest; the
// outermost compares.
struct ChangeWatch {
    explicit ChangeWatch(Layer& watched);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch&) = delete;
    ChangeWatch& operator=(const ChangeWatch&) = delete;
    Layer& layer;
    bool outermost;
    PassView before;
};

}  // namespace X11Layer
