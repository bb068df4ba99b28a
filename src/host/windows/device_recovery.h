// How the Windows frame loop makes a lost graphics device again. A driver update or Windows'
// reset of a hung GPU takes seconds, and a device made meanwhile can be lost again at once: the
// attempts back off, 100 ms doubling to 2 s, and after ten failures in a row with no frame shown
// in between the program gives up. A card that gives a device and loses it before its first frame
// would use up those ten on the hardware alone: after two hardware devices lost with no frame shown
// on the hardware in between, the attempts make the software device (WARP), which draws on the
// processor. On WARP the hardware is looked at again from time to time, 2 s doubling to a minute,
// and tried once when it answers; the waits go on growing until a hardware device shows a frame,
// so that a card that keeps failing costs a device made and dropped less and less often.
#pragma once

#include <algorithm>

constexpr int kDeviceAttempts = 10;
constexpr double kFirstRetryMs = 100.0;
constexpr double kLongestRetryMs = 2000.0;
constexpr int kHardwareLossesBeforeSoftware = 2;
constexpr double kFirstHardwareLookMs = 2000.0;
constexpr double kLongestHardwareLookMs = 60000.0;

struct DeviceRecovery {
    int failures = 0;        // devices lost and attempts failed since a frame was last shown
    double retryAtMs = 0.0;  // when the next attempt may be made, after a failure
    int hardwareLosses = 0;  // hardware devices lost since one last showed a frame
    int hardwareLooks = 0;   // looks at the hardware since a hardware device last showed a frame
    double hardwareAtMs = 0.0;
};

// The wait before the attempt that follows the given count of failures.
inline double RetryDelayMs(int failures) {
    double delay = kFirstRetryMs;
    for (int i = 1; i < failures && delay < kLongestRetryMs; ++i) delay *= 2.0;
    return std::min(delay, kLongestRetryMs);
}

// The wait before the next look at the hardware, after the given count of looks.
inline double HardwareLookDelayMs(int looks) {
    double wait = kFirstHardwareLookMs;
    for (int i = 0; i < looks && wait < kLongestHardwareLookMs; ++i) wait *= 2.0;
    return std::min(wait, kLongestHardwareLookMs);
}

// A device was lost (the hardware's, or WARP's), or an attempt made none (hardwareLost false).
inline void NoteDeviceFailure(DeviceRecovery& r, double nowMs, bool hardwareLost) {
    ++r.failures;
    r.retryAtMs = nowMs + RetryDelayMs(r.failures);
    if (hardwareLost) ++r.hardwareLosses;
}

inline bool DeviceRetryDue(const DeviceRecovery& r, double nowMs) { return nowMs >= r.retryAtMs; }

// No device can be made that shows a frame: time to say so.
inline bool DeviceGivenUp(const DeviceRecovery& r) { return r.failures >= kDeviceAttempts; }

// Whether the next attempt tries the hardware first: not while its devices are lost unseen.
inline bool HardwareWanted(const DeviceRecovery& r) { return r.hardwareLosses < kHardwareLossesBeforeSoftware; }

// A frame reached the screen: the device works. On the hardware, the looks start over.
inline void NoteFrameShown(DeviceRecovery& r, bool software) {
    r.failures = 0;
    if (software) return;
    r.hardwareLosses = 0;
    r.hardwareLooks = 0;
}

// The software device was made: the next look at the hardware is due after the looks' wait.
inline void NoteSoftwareDevice(DeviceRecovery& r, double nowMs) {
    r.hardwareAtMs = nowMs + HardwareLookDelayMs(r.hardwareLooks);
}

inline bool HardwareLookDue(const DeviceRecovery& r, double nowMs) { return nowMs >= r.hardwareAtMs; }

// The hardware was looked at and is still not there: the next look waits twice as long.
inline void NoteHardwareLook(DeviceRecovery& r, double nowMs) {
    ++r.hardwareLooks;
    r.hardwareAtMs = nowMs + HardwareLookDelayMs(r.hardwareLooks);
}

// The hardware answered a look: the next attempt, at once, tries it, and one loss of its device
// before a frame sends the attempts back to WARP, with the look counted.
inline void NoteHardwareBack(DeviceRecovery& r, double nowMs) {
    ++r.hardwareLooks;
    r.hardwareLosses = kHardwareLossesBeforeSoftware - 1;
    r.retryAtMs = nowMs;
}
