// How the Windows frame loop paces its attempts at a lost graphics device, and when it gives up.
#include <gtest/gtest.h>

#include "host/device_recovery.h"

TEST(DeviceRecovery, AttemptsBackOffAndGiveUpAfterTenFailuresInARow) {
    DeviceRecovery r;
    const double waits[] = {100, 200, 400, 800, 1600, 2000, 2000, 2000, 2000};
    double now = 5000.0;
    for (double wait : waits) {
        NoteDeviceFailure(r, now);
        EXPECT_FALSE(DeviceGivenUp(r)) << "after " << r.failures << " failures";
        EXPECT_FALSE(DeviceRetryDue(r, now + wait - 1)) << "failure " << r.failures;
        EXPECT_TRUE(DeviceRetryDue(r, now + wait)) << "failure " << r.failures;
        now += wait + 300;  // the attempt, and making the device, take a while
    }
    NoteDeviceFailure(r, now);
    EXPECT_TRUE(DeviceGivenUp(r)) << "the tenth failure";
}

TEST(DeviceRecovery, AFrameShownStartsTheCountAgain) {
    DeviceRecovery r;
    for (int i = 0; i < 9; ++i) NoteDeviceFailure(r, 0.0);
    NoteFrameShown(r);
    NoteDeviceFailure(r, 1000.0);
    EXPECT_FALSE(DeviceGivenUp(r));
    EXPECT_TRUE(DeviceRetryDue(r, 1100.0)) << "the first wait again";
}

TEST(DeviceRecovery, TheWaitStaysBoundedHoweverLongTheLossesGoOn) {
    EXPECT_EQ(RetryDelayMs(1), kFirstRetryMs);
    EXPECT_EQ(RetryDelayMs(1000000), kLongestRetryMs);
}

TEST(DeviceRecovery, TheHardwareIsLookedAtLessAndLessOften) {
    DeviceRecovery r;
    NoteSoftwareDevice(r, 0.0);
    EXPECT_FALSE(HardwareLookDue(r, 1999.0));
    EXPECT_TRUE(HardwareLookDue(r, 2000.0));
    const double waits[] = {4000, 8000, 16000, 32000, 60000, 60000};
    double now = 2000.0;
    for (double wait : waits) {
        NoteHardwareLook(r, now);
        EXPECT_FALSE(HardwareLookDue(r, now + wait - 1)) << "look " << r.hardwareLooks;
        EXPECT_TRUE(HardwareLookDue(r, now + wait)) << "look " << r.hardwareLooks;
        now += wait;
    }
    NoteSoftwareDevice(r, now);  // made on WARP again: the looks start over
    EXPECT_TRUE(HardwareLookDue(r, now + kFirstHardwareLookMs));
}
