// An end signal that comes before the panel's first wait for its events is not lost: its handler
// wakes the panel through a wake-up made before any handler was installed. Each case runs in a
// process of its own, as the program's start does.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "host/linux/end_signals.h"
#include "platform/panel_wake.h"

namespace {

// Whether the panel's wait would end at once.
bool PanelWoken() {
    pollfd p{Platform::PanelWakeFd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

}  // namespace

TEST(EndSignals, ASignalBeforeThePanelsFirstWaitEndsThatWait) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                EndOnSignals();
                raise(signal);
                _exit(EndRequested() && PanelWoken() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << strsignal(signal);
    }
}
