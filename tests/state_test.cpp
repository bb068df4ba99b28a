#include "click/state.h"

#include <gtest/gtest.h>

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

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

namespace {

// Puts the calling thread on the index-th processor that the process may use, so that two
// threads run side by side rather than taking turns on one. Does nothing where there is no such
// processor.
void RunOnProcessor(int index) {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return;
    for (int bit = 0; bit < static_cast<int>(8 * sizeof process); ++bit)
        if ((process >> bit & 1) && index-- == 0) {
            SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << bit);
            return;
        }
#else
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed) && index-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            return;
        }
#endif
}

// Both threads arrive, then both leave together: they spin rather than sleep, so that the work
// after the barrier starts on both cores at the same moment.
class SpinBarrier {
public:
    void ArriveAndWait() {
        const int target = (arrived.fetch_add(1, std::memory_order_acq_rel) / 2 + 1) * 2;
        for (int spins = 0; arrived.load(std::memory_order_acquire) < target; ++spins)
            if (spins % (1 << 20) == (1 << 20) - 1) std::this_thread::yield();
    }

private:
    std::atomic<int> arrived{0};
};

}  // namespace

TEST(State, InversionsFromTwoThreadsAreNeverLost) {
    // The switch and the hotkey each invert the flag. Every round starts from false, releases both
    // threads together and makes an odd number of inversions in all, so it must end true: one
    // inversion lost (or an odd number of them) leaves it false. Checked round by round, since
    // lost inversions in different rounds could cancel out in a single total.
    constexpr int kRounds = 1000;
    constexpr int kFirst = 2001, kSecond = 2000;
    std::atomic<bool> flag{false};
    SpinBarrier start, end;
    int wrong = 0, firstWrong = -1;
    std::thread first([&] {
        RunOnProcessor(0);
        for (int round = 0; round < kRounds; ++round) {
            flag.store(false, std::memory_order_relaxed);
            start.ArriveAndWait();
            for (int i = 0; i < kFirst; ++i) InvertFlag(flag);
            end.ArriveAndWait();
            if (!flag.load(std::memory_order_relaxed) && wrong++ == 0) firstWrong = round;
        }
    });
    std::thread second([&] {
        RunOnProcessor(1);
        for (int round = 0; round < kRounds; ++round) {
            start.ArriveAndWait();
            for (int i = 0; i < kSecond; ++i) InvertFlag(flag);
            end.ArriveAndWait();
        }
    });
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0) << "rounds that lost an inversion, the first being round " << firstWrong << " of "
                        << kRounds;
}
