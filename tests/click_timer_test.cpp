#include "click/click_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A word source that hands out chosen words and counts what was taken.
struct ScriptedWords {
    std::vector<uint32_t> words;
    size_t taken = 0;
    uint32_t operator()() { return words.at(taken++); }
};

// The same click, drawn with the GNU standard library's distributions, which follow the same
// algorithms for std::mt19937 (a fresh normal distribution for each draw: no saved value).
struct OracleTimer {
    std::mt19937 engine;
    int burstLength;
    int clickCount = 0;

    explicit OracleTimer(uint32_t seed) : engine(seed) {
        burstLength = std::uniform_int_distribution<int>(9, 14)(engine);
    }

    ClickTiming NextClick(bool blatant, int cps) {
        const double rate = std::normal_distribution<double>(blatant ? 18.0 : cps, 2.5)(engine);
        double cycle = 1000.0 / std::min(24.0, std::max(8.0, rate));
        bool pause = false;
        if (++clickCount >= burstLength) {
            pause = true;
            burstLength = std::uniform_int_distribution<int>(9, 14)(engine);
            cycle = std::uniform_int_distribution<int>(110, 145)(engine);
            clickCount = 0;
        }
        int press, release;
        if (blatant && !pause) {
            press = static_cast<int>(0.8 * cycle);
            release = static_cast<int>(0.2 * cycle);
        } else {
            press = static_cast<int>(std::uniform_real_distribution<double>(0.4, 0.7)(engine) * cycle);
            release = static_cast<int>(cycle - press);
        }
        return {std::max(press, 1), std::max(release, 1)};
    }
};

uint32_t SeedWithBurstLength(int wanted) {
    for (uint32_t seed = 1;; ++seed)
        if (ClickTimer(seed).BurstLength() == wanted) return seed;
}

bool IsPauseCycle(const ClickTiming& t) {
    const int cycle = t.pressMs + t.releaseMs;
    return cycle >= 110 && cycle <= 145;
}

}  // namespace

TEST(ClickTimer, MatchesTheStandardLibraryDistributions) {
    int compared = 0;
    for (uint32_t seed : {1u, 42u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        ClickTimer timer(seed);
        OracleTimer oracle(seed);
        ASSERT_EQ(timer.BurstLength(), oracle.burstLength) << "seed " << seed;
        std::mt19937 script(seed ^ 0x9E3779B9u);  // chooses modes, rates and resets
        for (int i = 0; i < 2500; ++i) {
            const bool blatant = script() % 3 == 0;
            const int cps = 1 + static_cast<int>(script() % 20);
            if (script() % 17 == 0) {
                timer.ResetRun();
                oracle.clickCount = 0;
            }
            const ClickTiming got = timer.NextClick(blatant, cps);
            const ClickTiming want = oracle.NextClick(blatant, cps);
            ASSERT_EQ(got.pressMs, want.pressMs) << "seed " << seed << " click " << i;
            ASSERT_EQ(got.releaseMs, want.releaseMs) << "seed " << seed << " click " << i;
            ASSERT_EQ(timer.BurstLength(), oracle.burstLength);
            ++compared;
        }
    }
    EXPECT_GE(compared, 10000);
}

TEST(ClickTimer, PauseClickEndsEachBurstAndCountingStartsAgain) {
    ClickTimer timer(SeedWithBurstLength(9));
    for (int click = 1; click <= 8; ++click) {
        timer.NextClick(false, 13);
        EXPECT_EQ(timer.ClickCount(), click) << "an ordinary click counts";
        EXPECT_EQ(timer.BurstLength(), 9);
    }
    const ClickTiming pause = timer.NextClick(false, 13);
    EXPECT_TRUE(IsPauseCycle(pause)) << pause.pressMs << "+" << pause.releaseMs;
    EXPECT_EQ(timer.ClickCount(), 0) << "the 9th click is the pause click";

    const int next = timer.BurstLength();
    ASSERT_GE(next, 9);
    ASSERT_LE(next, 14);
    for (int click = 1; click < next; ++click) {
        timer.NextClick(false, 13);
        EXPECT_EQ(timer.ClickCount(), click);
    }
    EXPECT_TRUE(IsPauseCycle(timer.NextClick(false, 13)));
    EXPECT_EQ(timer.ClickCount(), 0);
}

TEST(ClickTimer, ResetRunRestartsTheCountAndKeepsTheBurstLength) {
    ClickTimer timer(SeedWithBurstLength(12));
    for (int i = 0; i < 5; ++i) timer.NextClick(false, 13);
    timer.ResetRun();
    EXPECT_EQ(timer.ClickCount(), 0);
    EXPECT_EQ(timer.BurstLength(), 12);
    for (int click = 1; click <= 11; ++click) {
        timer.NextClick(false, 13);
        EXPECT_EQ(timer.ClickCount(), click) << "not the 7th: the count started again";
    }
    EXPECT_TRUE(IsPauseCycle(timer.NextClick(false, 13)));
    EXPECT_EQ(timer.ClickCount(), 0);
}

TEST(ClickTimer, BlatantPauseClickTakesTheRandomSplit) {
    ClickTimer timer(7);
    bool sawPause = false;
    for (int i = 0; i < 200; ++i) {
        const bool pauseNext = timer.ClickCount() + 1 >= timer.BurstLength();
        const ClickTiming t = timer.NextClick(true, 1);
        const double cycle = t.pressMs + t.releaseMs;
        if (pauseNext) {
            sawPause = true;
            EXPECT_TRUE(IsPauseCycle(t));
            EXPECT_GE(t.pressMs, static_cast<int>(0.4 * 110));
            EXPECT_LE(t.pressMs / cycle, 0.7 + 1e-9);
        } else {
            // Blatant rates are clamped to 8..24 cps: cycles of 41 to 125 ms, split 80/20.
            EXPECT_LE(cycle, 125);
            EXPECT_NEAR(t.pressMs, 4.0 * t.releaseMs, 4.0);
        }
    }
    EXPECT_TRUE(sawPause);
}

TEST(ClickTimer, RatesAreClampedToTheirCycles) {
    // With a mean of 1 cps nearly every rate is below 8: the cycle is 125 ms exactly.
    ClickTimer slow(3);
    int longest = 0, ordinary = 0;
    for (int i = 0; i < 4000; ++i) {
        const bool pause = slow.ClickCount() + 1 >= slow.BurstLength();
        const ClickTiming t = slow.NextClick(false, 1);
        if (pause) continue;
        ++ordinary;
        longest += t.pressMs + t.releaseMs == 125;
    }
    EXPECT_GT(longest, ordinary * 99 / 100);

    // A mean of 20 puts about 5.5% of the rates above 24: those cycles are 41.67 ms, so 41 whole.
    ClickTimer fast(4);
    int shortest = 0;
    ordinary = 0;
    for (int i = 0; i < 20000; ++i) {
        const bool pause = fast.ClickCount() + 1 >= fast.BurstLength();
        const ClickTiming t = fast.NextClick(false, 20);
        if (pause) continue;
        ++ordinary;
        EXPECT_GE(t.pressMs + t.releaseMs, 41);
        shortest += t.pressMs + t.releaseMs == 41;
    }
    EXPECT_NEAR(static_cast<double>(shortest) / ordinary, 0.055, 0.01);
}

TEST(ClickSplit, WholeMilliseconds) {
    struct Case {
        const char* what;
        ClickTiming got;
        int press, release;
    };
    const Case cases[] = {
        {"fixed, rate 18", FixedSplit(1000.0 / 18.0), 44, 11},
        {"fixed, rate below 8", FixedSplit(125.0), 100, 25},
        {"fixed split can lose a millisecond", FixedSplit(54.9), 43, 10},
        {"random, 110 ms pause at share 0.4", RandomSplit(110.0, 0.4), 44, 66},
        {"random keeps the whole cycle", RandomSplit(54.9, 0.55), 30, 24},
        {"random at the highest share", RandomSplit(41.666666666666664, 0.7), 29, 12},
        {"floors of 1 ms", RandomSplit(0.5, 0.5), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.pressMs, c.press) << c.what;
        EXPECT_EQ(c.got.releaseMs, c.release) << c.what;
    }
}

TEST(ClickDraw, UnitOfTwoAllOnesWordsStaysBelowOne) {
    ScriptedWords words{{0xFFFFFFFFu, 0xFFFFFFFFu}};
    const double u = ClickDraw::Unit(words);
    EXPECT_EQ(u, 1.0 - std::ldexp(1.0, -53));
    EXPECT_EQ(words.taken, 2u);
    EXPECT_EQ(u * (0.7 - 0.4) + 0.4, 0.7);
}

TEST(ClickDraw, UnitTakesTheLowWordFirst) {
    ScriptedWords low{{1u, 0u}};
    EXPECT_EQ(ClickDraw::Unit(low), std::ldexp(1.0, -64));
    ScriptedWords high{{0u, 1u}};
    EXPECT_EQ(ClickDraw::Unit(high), std::ldexp(1.0, -32));
}

TEST(ClickDraw, BoundedRejectsLowProducts) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        uint32_t n;
        int result;
        size_t taken;
    };
    const Case cases[] = {
        {"the word 0 is always rejected", {0u, 0xFFFFFFFFu}, 6, 5, 2},
        {"rejected twice", {0u, 0u, 0x80000001u}, 36, 18, 3},
        {"low half 2 is below 2^32 mod 6 = 4", {0x2AAAAAABu, 0x80000001u}, 6, 3, 2},
        {"low half 4 is kept", {0x2AAAAAACu}, 6, 1, 1},
        {"largest word", {0xFFFFFFFFu}, 36, 35, 1},
    };
    for (const Case& c : cases) {
        ScriptedWords words{c.words};
        EXPECT_EQ(ClickDraw::Bounded(words, c.n), c.result) << c.what;
        EXPECT_EQ(words.taken, c.taken) << c.what;
    }
}

TEST(ClickDraw, PolarLoopDropsAPairWithZeroRadius) {
    // Two unit draws of exactly 0.5 give x = y = 0 and s = 0: all four words are thrown away.
    // The next pair, 0.75 and 0.75, gives x = y = 0.5 and s = 0.5.
    ScriptedWords words{{0u, 0x80000000u, 0u, 0x80000000u, 0u, 0xC0000000u, 0u, 0xC0000000u}};
    const double got = ClickDraw::Normal(words, 13.0, 2.5);
    EXPECT_EQ(words.taken, 8u);
    const double m = std::sqrt(-2.0 * std::log(0.5) / 0.5);
    EXPECT_EQ(got, 0.5 * m * 2.5 + 13.0);
}

TEST(ClickDraw, PolarLoopDropsAPairOutsideTheCircle) {
    // 0.999.. and 0.999.. give s close to 2: rejected; then 0.25 (y = -0.5) with x = 0.
    ScriptedWords words{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                         0u, 0x80000000u, 0u, 0x40000000u}};
    const double got = ClickDraw::Normal(words, 18.0, 2.5);
    EXPECT_EQ(words.taken, 8u);
    const double m = std::sqrt(-2.0 * std::log(0.25) / 0.25);
    EXPECT_EQ(got, -0.5 * m * 2.5 + 18.0);
}
