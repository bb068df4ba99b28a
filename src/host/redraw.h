// When the frame loops draw the panel: only when something can have changed. Otherwise they wait
// for the next event or wake-up (the click thread's, when the hotkey flips Enable); an unchanging
// panel costs nothing.
#pragma once

#include <cstdint>

#include "click/state.h"

// What the panel shows of the shared settings. The click thread changes Enable by the hotkey, so
// the loops compare this with what the last frame drew.
struct PanelSettings {
    bool enabled, blatant, isBinding;
    int32_t cps, bindKey;
};

inline bool operator==(const PanelSettings& a, const PanelSettings& b) {
    return a.enabled == b.enabled && a.blatant == b.blatant && a.isBinding == b.isBinding && a.cps == b.cps &&
           a.bindKey == b.bindKey;
}

inline PanelSettings ReadPanelSettings() {
    return {State::enabled.load(kRelaxed), State::blatant.load(kRelaxed), State::isBinding.load(kRelaxed),
            State::cps.load(kRelaxed), State::bindKey.load(kRelaxed)};
}

// Frames drawn after the last input or window event: Dear ImGui settles hover, press and release
// over a few frames, and the first frames of a window are drawn this way too.
constexpr int kFramesAfterEvent = 3;

struct RedrawState {
    PanelSettings drawn{};                 // the settings as the last frame drew them
    int framesOwed = kFramesAfterEvent;    // frames still due after the last event
};

// An input or window event arrived (also expose, size and focus).
inline void NoteEvent(RedrawState& r) { r.framesOwed = kFramesAfterEvent; }

// Whether the next pass must run a frame: frames owed to an event, input that Dear ImGui still
// holds in its queue, a setting that differs from what was drawn, or a hotkey capture, which
// scans the keys in every frame until one goes down.
inline bool FrameDue(const RedrawState& r, const PanelSettings& now, bool inputQueued) {
    return r.framesOwed > 0 || inputQueued || !(now == r.drawn) || now.isBinding;
}

// The same, for the pass now: the shared settings as they are, and the input that the current Dear
// ImGui context still queues. Unseen, the panel is not drawn, but a capture still runs its frames.
bool FrameDueNow(const RedrawState& r, bool seen);

// A frame ran; now is what it drew.
inline void NoteFrame(RedrawState& r, const PanelSettings& now) {
    r.drawn = now;
    if (r.framesOwed > 0) --r.framesOwed;
}

// After a frame that began with the settings before: what it changed (the switch, the slider,
// Blatant Mode, a capture begun or ended, the key bound) ends the click thread's idle, which may
// be waiting for it.
void WakeClickThreadOnChange(const PanelSettings& before);
