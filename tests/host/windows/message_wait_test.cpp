// The panel's wait for its messages and its wake-up, against stand-ins for MsgWaitForMultipleObjectsEx
// that answer as Windows 10 and Windows 7 do (Windows 7 refuses the kinds of message that Windows 8
// added, at once, with ERROR_INVALID_PARAMETER), and one whose every wait fails. Each passes a wait
// it takes on to the system's own call, under Wine.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/windows/win32_message_wait.h"

namespace {

struct System {
    const char* name;
    DWORD known;  // the kinds of message it knows; 0: it fails every wait
};
const System* g_system = nullptr;
std::vector<DWORD> g_kinds;  // what each call asked for
int g_refused = 0;

DWORD WINAPI StandInWait(DWORD count, const HANDLE* handles, DWORD ms, DWORD kinds, DWORD flags) {
    g_kinds.push_back(kinds);
    if (g_system->known == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return WAIT_FAILED;
    }
    if (kinds & ~g_system->known) {
        ++g_refused;
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return MsgWaitForMultipleObjectsEx(count, handles, ms, kinds, flags);
}

void EmptyQueue() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

constexpr DWORD kEveryKind = kInputBeforeWindows8 | kInputSinceWindows8;

}  // namespace

TEST(MessageWait, EndsOnAMessageTheWakeOrItsTimeOnWindows10And7) {
    const System windows10{"Windows 10", kEveryKind};
    const System windows7{"Windows 7", kInputBeforeWindows8};
    const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(wake, nullptr);
    for (const System* system : {&windows10, &windows7}) {
        g_system = system;
        g_kinds.clear();
        g_refused = 0;
        MessageWait wait;
        wait.call = StandInWait;
        EmptyQueue();

        // A message posted to the thread, the wake-up, then nothing at all: three waits, each ended by
        // what it waits for.
        PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
        EXPECT_EQ(WaitForMessageOrWake(wait, wake, INFINITE), Woken::Message) << system->name;
        EmptyQueue();
        SetEvent(wake);
        EXPECT_EQ(WaitForMessageOrWake(wait, wake, INFINITE), Woken::Wake) << system->name;
        EXPECT_EQ(WaitForMessageOrWake(wait, wake, 20), Woken::TimedOut) << system->name;

        // Only what the system knows, once it has said so: never a refusal taken for a message.
        EXPECT_LE(g_refused, 1) << system->name << ": refused once at most";
        ASSERT_FALSE(g_kinds.empty());
        for (size_t i = g_refused; i < g_kinds.size(); ++i)
            EXPECT_EQ(g_kinds[i], system->known) << system->name << ", call " << i;
        EXPECT_EQ(wait.kinds, system->known) << system->name << ": touch and pointer input wait where known";
    }
    CloseHandle(wake);
}

TEST(MessageWait, AWaitThatFailsIsAnErrorAndTheLoopDoesNotSpin) {
    const System broken{"a system whose waits fail", 0};
    g_system = &broken;
    g_kinds.clear();
    const HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MessageWait wait;
    wait.call = StandInWait;
    EmptyQueue();
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);  // a message there is still not what ended it

    // The loop's unbounded wait: held for the failed wait's bound, not returned at once.
    const auto start = std::chrono::steady_clock::now();
    int waits = 0;
    while (MsSince(start) < 150) {
        EXPECT_EQ(WaitForMessageOrWake(wait, wake, INFINITE), Woken::Failed);
        ++waits;
    }
    // A spinning loop makes many thousands in that time; one held 15 ms a wait, ten.
    EXPECT_LE(waits, 150 / static_cast<int>(kFailedWaitMs) + 2) << "waits in 150 ms";
    std::printf("a failing wait: %d waits in 150 ms\n", waits);

    // And such a wait is for the wake-up: it takes it, as the wait it stands for would.
    SetEvent(wake);
    EXPECT_EQ(WaitForMessageOrWake(wait, wake, INFINITE), Woken::Failed);
    EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the wake-up was taken";
    EmptyQueue();
    CloseHandle(wake);
}
