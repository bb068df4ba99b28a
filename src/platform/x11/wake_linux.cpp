#include "platform/x11/wake_linux.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/panel_wake.h"
#include "platform/platform.h"

namespace {

// Made once, before the end signals' handlers are installed (MakeWakeUps), or on first use; read
// in a signal handler too (WakePanel), so lock-free.
std::atomic<int> g_clickThreadWake{-1};
std::atomic<int> g_panelWake{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

// Sequentially consistent: a change counted before its signal is seen by an idle that took the
// signal before it read the count.
std::atomic<uint64_t> g_changes{0};

int Made(std::atomic<int>& fd) {
    int existing = fd.load();
    if (existing >= 0) return existing;
    const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (made < 0 || fd.compare_exchange_strong(existing, made)) return made;
    close(made);  // another thread made it first
    return existing;
}

void Signal(int fd) {
    if (fd < 0) return;
    const uint64_t one = 1;
    const ssize_t written = write(fd, &one, sizeof one);
    (void)written;  // full only after 2^64 wakes, which would wake it anyway
}

void Take(int fd) {
    uint64_t count = 0;
    const ssize_t got = read(fd, &count, sizeof count);  // the count back to 0; never blocks
    (void)got;
}

}  // namespace

namespace Platform {

void NoteChange() {
    g_changes.fetch_add(1);
    Signal(Made(g_clickThreadWake));
}

void PokeClickThread() { Signal(Made(g_clickThreadWake)); }

uint64_t ChangesSoFar() { return g_changes.load(); }

void WakeClickThread() { NoteChange(); }

void MakeWakeUps() {
    Made(g_clickThreadWake);
    Made(g_panelWake);
}

// Only an existing counter: a signal handler may not make one.
void WakePanel() { Signal(g_panelWake.load()); }

int PanelWakeFd() { return Made(g_panelWake); }

void TakePanelWake() { Take(Made(g_panelWake)); }

int ClickThreadWakeFd() { return Made(g_clickThreadWake); }

void TakeClickThreadWake() { Take(Made(g_clickThreadWake)); }

}  // namespace Platform
