// A guard for the frame loop: presentation with vertical sync paces it, but a present returns at
// once when the window is occluded or minimised, or the display has no vertical sync. Then the
// loop sleeps the rest of the refresh period instead of spinning.
#pragma once

#include <chrono>
#include <optional>

// Whole milliseconds to sleep after a pass that began passStartMs and whose present returned at
// nowMs: the rest of the refresh period, so that no pass is shorter than one. A present that
// waited for the vertical blank leaves less than a millisecond of it, and no sleep.
inline int PacingSleepMs(double passStartMs, double nowMs, double refreshPeriodMs) {
    const double elapsed = nowMs - passStartMs;
    if (!(refreshPeriodMs > 0.0) || !(elapsed >= 0.0) || elapsed >= refreshPeriodMs) return 0;
    return static_cast<int>(refreshPeriodMs - elapsed);
}

// The clock that the frame loops measure their passes with, in milliseconds.
inline double PacingClockMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The refresh rates that pace the loop. Odd mode timings can report a rate far outside what any
// display shows: above 1000 Hz the wait would round to 0 ms and the loop would spin, and at 1 or
// 2 Hz the panel would answer a second late.
constexpr double kMinRefreshHz = 20.0;
constexpr double kMaxRefreshHz = 500.0;

// The period of a refresh rate in hertz, held within those bounds; 60 Hz where the system reports
// none (0 or 1: the driver's default, which it does not know).
inline double RefreshPeriodMs(double hertz) {
    if (!(hertz > 1)) return 1000.0 / 60;
    return 1000.0 / (hertz < kMinRefreshHz ? kMinRefreshHz : hertz > kMaxRefreshHz ? kMaxRefreshHz : hertz);
}

// The period after the display's rate was read again, when the window moved to another display or
// the mode changed: that of the rate read, or the period there was when no rate could be read.
inline double NextRefreshPeriodMs(double currentMs, std::optional<double> hertz) {
    return hertz ? RefreshPeriodMs(*hertz) : currentMs;
}
