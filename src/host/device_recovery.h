// How the Windows frame loop makes a lost graphics device again. A driver update or Windows'
// reset of a hung GPU takes seconds, and a device made meanwhile can be lost again at once: the
// attempts back off, 100 ms doubling to 2 s, and after ten failures in a row with no frame shown
// in between the program gives up. Where only the software device (WARP) could be made, the
// hardware is looked at again from time to time, 2 s doubling to a minute: WARP draws on the
// processor, and the hardware is usually back a few seconds after a reset.
#pragma once

#include <algorithm>

constexpr int kDeviceAttempts = 10;
constexpr double kFirstRetryMs = 100.0;
constexpr double kLongestRetryMs = 2000.0;
constexpr double kFirstHardwareLookMs = 2000.0;
constexpr double kLongestHardwareLookMs = 60000.0;

struct DeviceRecovery {
    int failures = 0;        // devices lost and attempts failed since a frame was last shown
    double retryAtMs = 0.0;  // when the next attempt may be made, after a failure
    int hardwareLooks = 0;   // looks at the hardware since the software device was made
    double hardwareAtMs = 0.0;
};

// The wait before the attempt that follows the given count of failures.
inline double RetryDelayMs(int failures) {
    double delay = kFirstRetryMs;
    for (int i = 1; i < failures && delay < kLongestRetryMs; ++i) delay *= 2.0;
    return std::min(delay, kLongestRetryMs);
}

// The device was lost, or could not be made.
inline void NoteDeviceFailure(DeviceRecovery& r, double nowMs) {
    ++r.failures;
    r.retryAtMs = nowMs + RetryDelayMs(r.failures);
}

inline bool DeviceRetryDue(const DeviceRecovery& r, double nowMs) { return nowMs >= r.retryAtMs; }

// No device can be made that shows a frame: time to say so.
inline bool DeviceGivenUp(const DeviceRecovery& r) { return r.failures >= kDeviceAttempts; }

// A frame reached the screen: the device works.
inline void NoteFrameShown(DeviceRecovery& r) { r.failures = 0; }

// Only the software device could be made: the first look at the hardware is due a while later.
inline void NoteSoftwareDevice(DeviceRecovery& r, double nowMs) {
    r.hardwareLooks = 0;
    r.hardwareAtMs = nowMs + kFirstHardwareLookMs;
}

inline bool HardwareLookDue(const DeviceRecovery& r, double nowMs) { return nowMs >= r.hardwareAtMs; }

// The hardware was looked at and is still not there: the next look waits twice as long.
inline void NoteHardwareLook(DeviceRecovery& r, double nowMs) {
    ++r.hardwareLooks;
    double wait = kFirstHardwareLookMs;
    for (int i = 0; i < r.hardwareLooks && wait < kLongestHardwareLookMs; ++i) wait *= 2.0;
    r.hardwareAtMs = nowMs + std::min(wait, kLongestHardwareLookMs);
}
