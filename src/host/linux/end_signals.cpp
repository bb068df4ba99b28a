#include "host/linux/end_signals.h"

#include <X11/Xlib.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <initializer_list>

#include "platform/panel_wake.h"
#include "platform/platform.h"

namespace {

// Written by the first signal's handler; lock-free, so that a handler may use it.
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in signal handlers");

// Ends the process at once, by the signal, as if the program had never handled it.
[[noreturn]] void EndBy(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // blocked while its own handler runs
    raise(signal);
    _exit(128 + signal);  // not reached: the default action of these signals ends the process
}

void OnEndSignal(int signal) {
    int none = 0;
    if (g_endSignal.compare_exchange_strong(none, signal)) {
        alarm(kEndGraceSeconds);  // the frame loop ends the program well before
        Platform::WakePanel();    // out of its wait for events
        return;
    }
    EndBy(signal);  // asked again: the first request was not served
}

// The grace timer's alarm. One that the program did not set (sent by another process before any
// end signal) is not an end request, and the program goes on.
void OnGraceOver(int) {
    if (const int signal = g_endSignal.load()) EndBy(signal);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// Xlib's own handler calls exit(), and two threads then run the exit handlers together (the GL
// driver's among them crashed so). The program keeps nothing on disk, so it ends here at once,
// with no exit handler run: the first thread to come writes the one line and ends the process
// with _exit; a second one waits for it. No call of the layer returns after the loss, so nothing
// is posted.
int OnDisplayLost(Display*) {
    static std::atomic_flag reported = ATOMIC_FLAG_INIT;
    if (!reported.test_and_set()) {
        static const char line[] = "clicker: the connection to the X display was lost\n";
        const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
        (void)written;  // with stderr gone there is no one to tell
        _exit(1);
    }
    for (;;) pause();
}

}  // namespace

void EndWhenTheDisplayIsLost() {
    // Xlib's thread set-up comes before any other call of Xlib (libX11 before 1.8 needs it so);
    // the platform layer's own call of it later does nothing more.
    XInitThreads();
    XSetIOErrorHandler(OnDisplayLost);
}

void EndOnSignals() {
    // A signal may come before the panel's first wait: its handler's wake-up is there to take.
    Platform::MakeWakeUps();
    signal(SIGPIPE, SIG_IGN);
    Handle(SIGALRM, OnGraceOver);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        Handle(signal, OnEndSignal);
    }
}

bool EndRequested() { return g_endSignal.load(std::memory_order_relaxed) != 0; }
