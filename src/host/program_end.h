// How the program ends, on every platform and whatever ended its frame loop (the close request, a
// signal, a start that failed once the click thread ran): the click thread is told to stop and
// given the pass it is in, bounded by the longest pass, so that a press it posted has its release
// before the process ends. The runtime's exit would end the thread wherever it stands.
#pragma once

// Clears g_Running, waits for the click thread, and returns status for main to return.
int EndProgram(int status);
