#include "host/program_end.h"

#include "click/clicker_thread.h"
#include "click/state.h"
#include "platform/platform.h"

int EndProgram(int status) {
    g_Running.store(false, kRelaxed);
    Platform::WakeClickThread();  // an idle that waits for events ends now
    WaitForClickerThread(kLongestPassMs);
    return status;
}
