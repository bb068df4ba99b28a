// What the process tells Windows of its power throttling. While the user clicks, the panel is
// hidden behind the game, and Windows 11 then lowers such a process to its low quality of service
// (EcoQoS: the most efficient clock and, on hybrid processors, the efficiency cores), as Task
// Manager's Efficiency mode does, and may ignore its timer resolution. The click thread's timing
// needs neither: the process opts out of both.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The system's SetProcessInformation and GetProcessInformation, or stand-ins for them.
using SetProcessInformationCall = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);
using GetProcessInformationCall = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);

// Opts out of both throttlings in one call. Whether a call adds its flags to those the process
// already controls or replaces them is not documented (a call with an empty mask hands them all
// back), so the opt-out is a single call that holds every flag, and a second call never takes
// back what the first set. Windows 10 knows execution speed only (from 1709 on) and refuses the
// whole call when the mask also holds the timer resolution's flag: only then one call with
// execution speed alone. Systems before Windows 10 refuse both, and nothing else changes.
//
// Returns the flags that the process now controls and keeps off: read back where the system
// answers for them (Windows 11 22H2 on), else those of the call that the system took. get may be
// null.
ULONG KeepFullSpeed(SetProcessInformationCall set, GetProcessInformationCall get);

// The same with the system's own calls, looked up at run time: systems before Windows 8 have no
// such calls, and the program still starts there. 0 where the system has none or refuses both.
ULONG KeepFullSpeed();
