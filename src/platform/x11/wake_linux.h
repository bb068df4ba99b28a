// The wake-ups between the program's two threads on Linux (platform.h's WakeClickThread and
// WakePanel, panel_wake.h), as event counters that a poll() waits on.
#pragma once

namespace Platform {

// What the click thread's idle polls besides the X connection, and its taking of the wake.
int ClickThreadWakeFd();
void TakeClickThreadWake();

}  // namespace Platform
