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

// The setting: Windows decides neither execution speed nor timer resolution for this process.
PROCESS_POWER_THROTTLING_STATE FullSpeedThrottlingState();

// Tells Windows so, once for the process. Looked up at run time: systems before Windows 10 have
// no such call, and the program still starts there. False where the system has none or refuses.
bool KeepFullSpeed();
