// Settings shared by the panel (user-interface thread) and the click thread.
// Each is one atomic word, read and written whole with relaxed ordering: nothing is published
// through them and no reader relies on an order between two of them.
#pragma once

#include <atomic>
#include <cstdint>

namespace State {
extern std::atomic<int32_t> cps;        // target clicks per second, 1 to 20
extern std::atomic<bool> enabled;       // clicking is armed
extern std::atomic<bool> blatant;       // fixed 18 cps mean and 80/20 split
extern std::atomic<int32_t> bindKey;    // virtual-key code of the hotkey, 0 = none
extern std::atomic<bool> isBinding;     // hotkey capture in progress
}  // namespace State

extern std::atomic<bool> g_Running;     // cleared once, by the frame loop, at shut-down

constexpr auto kRelaxed = std::memory_order_relaxed;

// Inverts a flag in one read-modify-write, so that two inversions that fall together
// (the switch on the panel and the hotkey on the click thread) both take effect.
inline void InvertFlag(std::atomic<bool>& flag) {
    bool old = flag.load(kRelaxed);
    while (!flag.compare_exchange_weak(old, !old, kRelaxed, kRelaxed)) {
    }
}
