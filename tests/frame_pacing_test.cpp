#include "host/frame_pacing.h"
#include "host/redraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fake_platform.h"
#include "support/fresh_settings.h"
#include "support/headless_ui.h"

TEST(FramePacing, SleepsOnlyWhenAPresentReturnsEarly) {
    struct Case {
        const char* what;
        double start, now, period;
        int sleep;
    };
    const Case cases[] = {
        {"vertical sync held the present", 0, 16.6, 16.666, 0},
        {"held until just before the blank", 0, 15.9, 16.666, 0},
        {"a late pass", 0, 40, 16.666, 0},
        {"slow drawing, no vertical sync", 0, 12.2, 16.666, 4},
        {"occluded: returned at once", 0, 0.3, 16.666, 16},
        {"no vertical sync at 144 Hz", 100, 101, 1000.0 / 144, 5},
        {"clock went backwards", 10, 5, 16.666, 0},
        {"no period known", 0, 1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PacingSleepMs(c.start, c.now, c.period), c.sleep) << c.what;
}

TEST(FramePacing, FollowsTheRateOfTheDisplayReadAgain) {
    struct Case {
        const char* what;
        double current;
        std::optional<double> hertz;  // none: the rate could not be read
        double period;
    };
    const Case cases[] = {
        {"60 Hz", 1000.0 / 144, 60.0, 1000.0 / 60},
        {"moved to a 144 Hz display", 1000.0 / 60, 144.0, 1000.0 / 144},
        {"a 59.94 Hz mode", 1000.0 / 60, 59.94, 1000.0 / 59.94},
        {"0: the driver does not know", 1000.0 / 144, 0.0, 1000.0 / 60},
        {"1: the driver's default", 1000.0 / 144, 1.0, 1000.0 / 60},
        {"no rate read: the period stays", 1000.0 / 144, std::nullopt, 1000.0 / 144},
        {"not a number", 1000.0 / 144, std::nan(""), 1000.0 / 60},
        {"odd timings: 2 Hz is held at 20 Hz", 1000.0 / 60, 2.0, 50.0},
        {"19 Hz, just below the bound", 1000.0 / 60, 19.0, 50.0},
        {"20 Hz, the lowest taken as it is", 1000.0 / 60, 20.0, 50.0},
        {"500 Hz, the highest taken as it is", 1000.0 / 60, 500.0, 2.0},
        {"odd timings: 4000 Hz is held at 500 Hz", 1000.0 / 60, 4000.0, 2.0},
        {"infinite", 1000.0 / 60, HUGE_VAL, 2.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextRefreshPeriodMs(c.current, c.hertz), c.period) << c.what;
}

TEST(Redraw, ADrawnPanelStaysUntilSomethingChanges) {
    RedrawState r;
    PanelSettings now{false, false, false, 13, 0};
    int frames = 0;
    auto pass = [&](bool inputQueued = false) {
        if (!FrameDue(r, now, inputQueued)) return false;
        NoteFrame(r, now);
        ++frames;
        return true;
    };
    // A new window draws its first frames, then waits.
    for (int i = 0; i < 10; ++i) pass();
    EXPECT_EQ(frames, kFramesAfterEvent);

    struct Case {
        const char* what;
        void (*change)(RedrawState&, PanelSettings&);
        bool queued;
        int frames;  // drawn before the panel waits again
    };
    const Case cases[] = {
        {"an event", [](RedrawState& r, PanelSettings&) { NoteEvent(r); }, false, kFramesAfterEvent},
        {"the hotkey flips Enable", [](RedrawState&, PanelSettings& s) { s.enabled = !s.enabled; }, false, 1},
        {"the slider's value", [](RedrawState&, PanelSettings& s) { s.cps = 20; }, false, 1},
        {"Blatant Mode", [](RedrawState&, PanelSettings& s) { s.blatant = true; }, false, 1},
        {"a new hotkey", [](RedrawState&, PanelSettings& s) { s.bindKey = 0x77; }, false, 1},
        {"input still queued in Dear ImGui", [](RedrawState&, PanelSettings&) {}, true, 1},
        {"nothing", [](RedrawState&, PanelSettings&) {}, false, 0},
    };
    for (const Case& c : cases) {
        frames = 0;
        c.change(r, now);
        pass(c.queued);
        for (int i = 0; i < 10; ++i) pass();
        EXPECT_EQ(frames, c.frames) << c.what;
    }

    // A capture scans the keys in every frame, however long it waits.
    now.isBinding = true;
    frames = 0;
    for (int i = 0; i < 10; ++i) pass();
    EXPECT_EQ(frames, 10);
    now.isBinding = false;
    frames = 0;
    for (int i = 0; i < 10; ++i) pass();
    EXPECT_EQ(frames, 1) << "the frame that shows the capture's end";
}

TEST(Redraw, AnUnseenPanelRunsFramesOnlyForACapture) {
    // The pass's own decision, over the shared settings and the input that the current Dear ImGui
    // context still queues.
    struct Case {
        const char* what;
        bool seen;
        void (*change)(RedrawState&, HeadlessUi&);
        bool due;
    };
    const Case cases[] = {
        {"in view, nothing new", true, [](RedrawState&, HeadlessUi&) {}, false},
        {"unseen, nothing new", false, [](RedrawState&, HeadlessUi&) {}, false},
        {"in view, an event", true, [](RedrawState& r, HeadlessUi&) { NoteEvent(r); }, true},
        {"unseen, an event", false, [](RedrawState& r, HeadlessUi&) { NoteEvent(r); }, false},
        {"in view, the hotkey flipped Enable", true, [](RedrawState&, HeadlessUi&) { InvertFlag(State::enabled); }, true},
        {"unseen, the hotkey flipped Enable", false, [](RedrawState&, HeadlessUi&) { InvertFlag(State::enabled); }, false},
        {"in view, input queued", true, [](RedrawState&, HeadlessUi& ui) { ui.MouseMove(10, 10); }, true},
        {"unseen, input queued", false, [](RedrawState&, HeadlessUi& ui) { ui.MouseMove(10, 10); }, false},
        // A capture scans the keys in its frames: it must go on when the game covers the panel or
        // the panel is minimised, or the key pressed meanwhile is never taken.
        {"in view, a capture", true, [](RedrawState&, HeadlessUi&) { State::isBinding = true; }, true},
        {"unseen, a capture", false, [](RedrawState&, HeadlessUi&) { State::isBinding = true; }, true},
    };
    for (const Case& c : cases) {
        ResetSettings();
        HeadlessUi ui;
        RedrawState r;
        while (FrameDueNow(r, true)) NoteFrame(r, ReadPanelSettings());  // the first frames drawn
        c.change(r, ui);
        EXPECT_EQ(FrameDueNow(r, c.seen), c.due) << c.what;
    }
    ResetSettings();
}

TEST(Redraw, WhatAFrameChangesWakesTheClickThread) {
    // The click thread's idle may be waiting for the panel's settings: a frame that changes one
    // ends it; one that changes nothing, or that only draws the hotkey's flip, does not.
    struct Case {
        const char* what;
        void (*change)();
        int wakes;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the switch", [] { InvertFlag(State::enabled); }, 1},
        {"the slider", [] { State::cps = 20; }, 1},
        {"Blatant Mode", [] { State::blatant = true; }, 1},
        {"a capture begun", [] { State::isBinding = true; }, 1},
        {"a key bound", [] { State::bindKey = 0x77; }, 1},
    };
    for (const Case& c : cases) {
        ResetSettings();
        FakePlatform::Reset();
        const PanelSettings before = ReadPanelSettings();
        c.change();
        WakeClickThreadOnChange(before);
        EXPECT_EQ(FakePlatform::WakesSoFar().clickThread, c.wakes) << c.what;
    }
    ResetSettings();
}
