#pragma once

#include "click/state.h"

// Puts the shared settings back to the values of a fresh start.
inline void ResetSettings() {
    State::cps = 13;
    State::enabled = false;
    State::blatant = false;
    State::bindKey = 0;
    State::isBinding = false;
    g_Running = true;
}
