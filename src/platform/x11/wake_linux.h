// The wake-ups between the program's two threads on Linux (platform.h's WakeClickThread and
// WakePanel, panel_wake.h), as event counters that a poll() waits on, and the count of changes
// that the click thread's idle compares before it waits.
//
// The idle's protocol, with no gap between a pass's reads and its wait: whatever changes what a
// pass reads (the events the X11 layer takes in, whichever thread's call takes them, the classes
// and the server's answers it reads, where they change what a pass would see: x11_pass_view.h; a
// setting the panel changed; the end) is counted first, and the click thread's counter is
// signalled after, whether or not an idle waits. An idle takes the signal first and reads the
// count after, and waits only while the count is still the one its pass began from. A change
// before the idle's read is in the count; one after it leaves the signal for the poll. Events that
// change nothing a pass reads wake the poll to be taken in, and the idle waits on.
#pragma once

#include <cstdint>

namespace Platform {

// What the click thread's idle polls besides the X connection, and its taking of the wake.
int ClickThreadWakeFd();
void TakeClickThreadWake();

// A change that a pass of the click thread reads: counted, then the click thread signalled.
void NoteChange();
// The click thread signalled with no change counted: its idle looks again and waits on, unless
// what it then takes in is a change.
void PokeClickThread();
// The changes counted so far.
uint64_t ChangesSoFar();

}  // namespace Platform
