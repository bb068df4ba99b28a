#include "click/click_timer.h"

namespace {
ClickTiming AtLeastOneMs(int32_t press, int32_t release) {
    return {press < 1 ? 1 : press, release < 1 ? 1 : release};
}
}  // namespace

ClickTiming RandomSplit(double cycleMs, double pressShare) {
    const auto press = static_cast<int32_t>(pressShare * cycleMs);
    return AtLeastOneMs(press, static_cast<int32_t>(cycleMs - press));
}

ClickTiming FixedSplit(double cycleMs) {
    return AtLeastOneMs(static_cast<int32_t>(0.8 * cycleMs), static_cast<int32_t>(0.2 * cycleMs));
}

ClickTimer::ClickTimer(uint32_t seed) : engine(seed), burstLength(DrawBurstLength()) {}

ClickTiming ClickTimer::NextClick(bool blatant, int32_t cps) {
    const double mean = blatant ? kBlatantRate : static_cast<double>(cps);
    const double rate = ClickDraw::Normal(engine, mean, kRateStdDev);

    double cycle;
    if (rate < kMinRate) cycle = kLongestCycle;
    else if (rate > kMaxRate) cycle = kShortestCycle;
    else cycle = 1000.0 / rate;

    bool pause = false;
    if (++clickCount >= burstLength) {
        pause = true;
        burstLength = DrawBurstLength();
        cycle = static_cast<double>(110 + ClickDraw::Bounded(engine, 36));
        clickCount = 0;
    }

    if (blatant && !pause) return FixedSplit(cycle);
    return RandomSplit(cycle, ClickDraw::Unit(engine) * (0.7 - 0.4) + 0.4);
}
