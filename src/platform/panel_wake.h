// What the panel's loop waits on besides its window's events, so that WakePanel ends the wait: on
// Linux a file descriptor that polls as readable until TakePanelWake, on Windows an event object
// that a wait takes.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace Platform {

#ifdef _WIN32
HANDLE PanelWakeEvent();
#else
int PanelWakeFd();
void TakePanelWake();
// Makes both wake-ups now, if not yet made: a signal's handler wakes only one that exists, so they
// are made before any handler is installed.
void MakeWakeUps();
#endif

}  // namespace Platform
