#include "platform/x11/x11_pass_view.h"

#include "platform/virtual_keys.h"
#include "platform/x11/wake_linux.h"
#include "platform/x11/x11_layer.h"

namespace X11Layer {

bool operator==(const PassView& a, const PassView& b) {
    return a.button == b.button && a.hotkey == b.hotkey && a.hotkeyPressed == b.hotkeyPressed &&
           a.holder == b.holder && a.focusNone == b.focusNone && a.focus == b.focus &&
           a.followsPointer == b.followsPointer && a.pointerTop == b.pointerTop &&
           a.activePresent == b.activePresent && a.active == b.active && a.listPresent == b.listPresent &&
           a.found == b.found && a.treeChanges == b.treeChanges;
}

PassView ViewOf(const Layer& layer) {
    PassView v;
    const InputState& in = layer.input;
    if (in.tracked) {
        v.button = FollowedKeyDown(layer, Vk::LButton);
        v.hotkey = FollowedKeyDown(layer, in.hotkey);
        v.hotkeyPressed = in.hotkeyPressed;
    }
    const WindowState& ws = layer.windows;
    if (!ws.tracked) return v;
    v.holder = layer.keyboard.holder;
    v.focusNone = layer.keyboard.focusNone;
    v.focus = layer.keyboard.focus;
    // Where the window manager names the active window, that is the window in front.
    v.followsPointer = layer.keyboard.followsPointer && !ws.activePresent;
    if (v.followsPointer) v.pointerTop = layer.keyboard.pointerTop;
    v.activePresent = ws.activePresent;
    v.active = ws.active;
    v.listPresent = ws.listPresent;
    // The client window found in the pointer's window, or by a walk of the tree, changes with it.
    if (!ws.listPresent || v.followsPointer) v.treeChanges = ws.treeChanges;
    if (!ws.listPresent) return v;
    for (size_t i = 0; i < ws.looked.size(); ++i) v.found[i] = FollowedLookup(layer, ws.looked[i].c_str());
    return v;
}

ChangeWatch::ChangeWatch(Layer& watched) : layer(watched), outermost(watched.watchDepth++ == 0) {
    if (outermost) before = ViewOf(layer);
}

ChangeWatch::~ChangeWatch() {
    --layer.watchDepth;
    if (outermost && !(ViewOf(layer) == before)) Platform::NoteChange();
}

}  // namespace X11Layer
