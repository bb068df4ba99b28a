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

// The system's SetProcessInformation, or a stand-in for it.
using SetProcessInformationCall = BOOL(WINAPI*)(HANDLE, PROCESS_INFORMATION_CLASS, LPVOID, DWORD);

// The throttling flags that the process opts out of, each in a call of its own: Windows 10 knows
// execution speed (from 1709 on) but refuses the whole call when the mask also holds the timer
// resolution's flag, which only Windows 11 knows. Returns the flags that the system took.
ULONG KeepFullSpeed(SetProcessInformationCall set);

// The same with the system's own call, looked up at run time: systems before Windows 8 have no
// such call, and the program still starts there. 0 where the system has none or refuses both.
ULONG KeepFullSpeed();
