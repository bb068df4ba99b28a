#include "host/program_end.h"

#include "click/clicker_thread.h"
#include "click/state.h"

int EndProgram(int status) {
    g_Running.store(false, kRelaxed);
    WaitForClickerThread(kLongestPassMs);
    return status;
}
