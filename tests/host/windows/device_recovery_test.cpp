// How the Windows frame loop paces its attempts at a lost graphics device, and when it gives up.
#include <gtest/gtest.h>

#include "host/windows/device_recovery.h"

#include <vector>

TEST(DeviceRecovery, AttemptsBackOffAndGiveUpAfterTenFailuresInARow) {
    DeviceRecovery r;
    const double waits[] = {100, 200, 400, 800, 1600, 2000, 2000, 2000, 2000};
    double now = 5000.0;
    for (double wait : waits) {
        NoteDeviceFailure(r, now, true);
        EXPECT_FALSE(DeviceGivenUp(r)) << "after " << r.failures << " failures";
        EXPECT_FALSE(DeviceRetryDue(r, now + wait - 1)) << "failure " << r.failures;
        EXPECT_TRUE(DeviceRetryDue(r, now + wait)) << "failure " << r.failures;
        now += wait + 300;  // the attempt, and making the device, take a while
    }
    NoteDeviceFailure(r, now, true);
    EXPECT_TRUE(DeviceGivenUp(r)) << "the tenth failure";
}

TEST(DeviceRecovery, AFrameShownStartsTheCountAgain) {
    DeviceRecovery r;
    for (int i = 0; i < 9; ++i) NoteDeviceFailure(r, 0.0, false);
    NoteFrameShown(r, true);
    NoteDeviceFailure(r, 1000.0, false);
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
    NoteSoftwareDevice(r, now);  // made on WARP again, the hardware never having shown a frame
    EXPECT_FALSE(HardwareLookDue(r, now + kFirstHardwareLookMs)) << "the looks do not start over";
    NoteFrameShown(r, true);
    NoteSoftwareDevice(r, now);
    EXPECT_FALSE(HardwareLookDue(r, now + kFirstHardwareLookMs)) << "nor after a frame on WARP";
    NoteFrameShown(r, false);  // a frame on the hardware: the card works
    NoteSoftwareDevice(r, now);
    EXPECT_TRUE(HardwareLookDue(r, now + kFirstHardwareLookMs)) << "the looks start over";
}

TEST(DeviceRecovery, HardwareDevicesLostBeforeAFrameGiveWayToWarp) {
    struct Case {
        const char* what;
        std::vector<char> events;  // 'h' a hardware device lost, 'w' WARP's lost, 'n' none made,
                                   // 'H' a frame on the hardware, 'W' one on WARP
        bool hardwareWanted;
    };
    const Case cases[] = {
        {"at the start", {}, true},
        {"one hardware device lost: the hardware again, as after a GPU reset", {'H', 'h'}, true},
        {"two lost with no frame between", {'h', 'h'}, false},
        {"two lost, frames on the hardware between", {'h', 'H', 'h'}, true},
        {"attempts that made nothing do not count", {'h', 'n', 'n', 'n'}, true},
        {"WARP's losses do not count", {'h', 'w', 'w'}, true},
        {"frames on WARP do not clear the hardware's losses", {'h', 'h', 'W'}, false},
    };
    for (const Case& c : cases) {
        DeviceRecovery r;
        for (char e : c.events) {
            if (e == 'H' || e == 'W') NoteFrameShown(r, e == 'W');
            else NoteDeviceFailure(r, 0.0, e == 'h');
        }
        EXPECT_EQ(HardwareWanted(r), c.hardwareWanted) << c.what;
    }
}

TEST(DeviceRecovery, ACardThatLosesEveryDeviceIsTriedLessAndLessOften) {
    // Its device is made, and lost at its first present, every time: each look that finds the
    // hardware tries it once, and the attempts are back on WARP with the next look further off.
    DeviceRecovery r;
    NoteDeviceFailure(r, 0.0, true);
    NoteDeviceFailure(r, 100.0, true);
    ASSERT_FALSE(HardwareWanted(r));
    double now = 300.0;
    NoteSoftwareDevice(r, now);  // WARP draws
    const double waits[] = {2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (double wait : waits) {
        EXPECT_FALSE(HardwareLookDue(r, now + wait - 1)) << "look " << r.hardwareLooks + 1;
        ASSERT_TRUE(HardwareLookDue(r, now + wait)) << "look " << r.hardwareLooks + 1;
        now += wait;
        NoteHardwareBack(r, now);
        EXPECT_TRUE(HardwareWanted(r)) << "the hardware tried";
        EXPECT_TRUE(DeviceRetryDue(r, now)) << "at once";
        NoteDeviceFailure(r, now, true);  // lost at its first present
        EXPECT_FALSE(HardwareWanted(r)) << "back to WARP after one loss";
        now += RetryDelayMs(r.failures);
        NoteSoftwareDevice(r, now);
        NoteFrameShown(r, true);
        EXPECT_FALSE(DeviceGivenUp(r));
    }
}
