// One pass of the click thread that does not wait in its idle: the tests that step passes one by
// one on the real layer, where an idle waits for something to happen, wake it first, as the panel
// does when it changes a setting.
#pragma once

#include "click/clicker_thread.h"
#include "platform/platform.h"

inline bool PassNow(ClickTimer& timer, bool& hotkeyWasDown, RunStart& runStart) {
    Platform::WakeClickThread();
    return ClickerPass(timer, hotkeyWasDown, runStart);
}
