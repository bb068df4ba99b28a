#include "click/state.h"

#include <gtest/gtest.h>

#include <thread>

TEST(State, FreshStartHoldsTheDefaults) {
    // Nothing in this binary writes the settings before this test.
    EXPECT_EQ(State::cps.load(), 13);
    EXPECT_FALSE(State::enabled.load());
    EXPECT_FALSE(State::blatant.load());
    EXPECT_EQ(State::bindKey.load(), 0);
    EXPECT_FALSE(State::isBinding.load());
    EXPECT_TRUE(g_Running.load());
    static_assert(sizeof(State::cps) == 4 && sizeof(State::bindKey) == 4, "single 32-bit words");
    EXPECT_TRUE(State::cps.is_lock_free());
    EXPECT_TRUE(State::enabled.is_lock_free());
}

TEST(State, InversionsFromTwoThreadsAreNeverLost) {
    // The switch and the hotkey each invert the flag; an even total leaves it as it was.
    std::atomic<bool> flag{false};
    constexpr int kPerThread = 200000;
    std::thread other([&] {
        for (int i = 0; i < kPerThread; ++i) InvertFlag(flag);
    });
    for (int i = 0; i < kPerThread + 1; ++i) InvertFlag(flag);
    other.join();
    EXPECT_TRUE(flag.load());  // 2 * kPerThread + 1 inversions
}
