// An end signal that comes before the panel's first wait for its events is not lost: its handler
// wakes the panel through a wake-up made before any handler was installed, also where it comes the
// moment its handler is installed (sigaction wrapped at link time: -Wl,--wrap=sigaction). Each
// case runs in a process of its own, as the program's start does.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "host/linux/end_signals.h"
#include "platform/panel_wake.h"

// The signal to raise the moment a handler of it is installed; 0 for none.
namespace {
volatile sig_atomic_t g_raiseAtInstall = 0;
}  // namespace

extern "C" int __real_sigaction(int signal, const struct sigaction* action, struct sigaction* old);

extern "C" int __wrap_sigaction(int signal, const struct sigaction* action, struct sigaction* old) {
    const int result = __real_sigaction(signal, action, old);
    if (action && signal == g_raiseAtInstall && action->sa_handler != SIG_DFL && action->sa_handler != SIG_IGN) {
        g_raiseAtInstall = 0;
        raise(signal);
    }
    return result;
}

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

TEST(EndSignals, ASignalTheMomentItsHandlerIsInstalledEndsThePanelsWait) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EXIT(
            {
                g_raiseAtInstall = signal;
                EndOnSignals();
                _exit(EndRequested() && PanelWoken() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << strsignal(signal);
    }
}
