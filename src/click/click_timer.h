// Timing of each click: a Gaussian rate per click, a pause click every 9 to 14 clicks, and the
// split of each cycle into press and release milliseconds.
//
// The draws are written out here instead of taken from <random>'s distributions, whose
// algorithms differ between standard libraries: the same seed gives the same clicks on every
// build. Nothing here includes a platform header.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

struct ClickTiming {
    int32_t pressMs;    // press message to release message
    int32_t releaseMs;  // release message to the next pass
};

namespace ClickDraw {

// A double in [0, 1) from two 32-bit words, low word first.
template <class Words>
double Unit(Words& next) {
    const double w1 = static_cast<double>(static_cast<uint32_t>(next()));
    const double w2 = static_cast<double>(static_cast<uint32_t>(next()));
    const double u = (w1 + w2 * 4294967296.0) / 18446744073709551616.0;
    return u >= 1.0 ? 0x1.fffffffffffffp-1 : u;  // 1 - 2^-53
}

// An integer in [0, n) by multiply-and-reject; the low half of the product below 2^32 mod n
// would over-represent the small results.
template <class Words>
int32_t Bounded(Words& next, uint32_t n) {
    const uint32_t threshold = static_cast<uint32_t>(-n) % n;  // 2^32 mod n
    uint64_t p = uint64_t{static_cast<uint32_t>(next())} * n;
    while (static_cast<uint32_t>(p) < threshold) p = uint64_t{static_cast<uint32_t>(next())} * n;
    return static_cast<int32_t>(p >> 32);
}

// Marsaglia's polar method; only the value built on y is used, so every draw starts afresh.
template <class Words>
double Normal(Words& next, double mean, double stddev) {
    double x, y, s;
    do {
        x = 2.0 * Unit(next) - 1.0;
        y = 2.0 * Unit(next) - 1.0;
        s = x * x + y * y;
    } while (s > 1.0 || s == 0.0);
    const double m = std::sqrt(-2.0 * std::log(s) / s);
    return y * m * stddev + mean;
}

}  // namespace ClickDraw

// The split of a cycle into whole milliseconds, each at least 1. The random split keeps the
// cycle's whole milliseconds; the fixed 80/20 split can lose one.
ClickTiming RandomSplit(double cycleMs, double pressShare);
ClickTiming FixedSplit(double cycleMs);

class ClickTimer {
public:
    static constexpr double kBlatantRate = 18.0;
    static constexpr double kRateStdDev = 2.5;
    static constexpr double kMinRate = 8.0;
    static constexpr double kMaxRate = 24.0;
    static constexpr double kLongestCycle = 1000.0 / kMinRate;   // 125 ms
    static constexpr double kShortestCycle = 1000.0 / kMaxRate;  // 41.666... ms

    explicit ClickTimer(uint32_t seed);

    ClickTiming NextClick(bool blatant, int32_t cps);
    void ResetRun() { clickCount = 0; }

    int32_t BurstLength() const { return burstLength; }
    int32_t ClickCount() const { return clickCount; }

private:
    int32_t DrawBurstLength() { return 9 + ClickDraw::Bounded(engine, 6); }

    std::mt19937 engine;
    int32_t burstLength;  // number of the click, counted from 1, that is the next pause click
    int32_t clickCount = 0;
};
