#include "host/frame_pacing.h"

#include <gtest/gtest.h>

TEST(FramePacing, SleepsOnlyWhenAPresentReturnsEarly) {
    struct Case {
        const char* what;
        double start, now, period;
        int sleep;
    };
    const Case cases[] = {
        {"vertical sync held the present", 0, 16.6, 16.666, 0},
        {"held until just before the blank", 0, 15.9, 16.666, 0},
        {"a late pass", 0, 40, 16.666, 0},
        {"slow drawing, no vertical sync", 0, 12.2, 16.666, 4},
        {"occluded: returned at once", 0, 0.3, 16.666, 16},
        {"no vertical sync at 144 Hz", 100, 101, 1000.0 / 144, 5},
        {"clock went backwards", 10, 5, 16.666, 0},
        {"no period known", 0, 1, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PacingSleepMs(c.start, c.now, c.period), c.sleep) << c.what;
    EXPECT_DOUBLE_EQ(RefreshPeriodMs(0), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(RefreshPeriodMs(1), 1000.0 / 60);
    EXPECT_DOUBLE_EQ(RefreshPeriodMs(144), 1000.0 / 144);
}
