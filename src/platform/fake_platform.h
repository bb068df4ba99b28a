// The platform layer for tests: scripted keys and windows, a virtual clock behind SleepMs and a
// log of every call that reaches the layer. Thread-safe, so a real click thread can run on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace FakePlatform {

enum class Call { KeyQuery, FindWindow, Foreground, PointerQuery, Post, Sleep };

struct Entry {
    Call call;
    int64_t atMs;            // virtual time when the call was made
    int key = 0;             // KeyQuery: the code asked for
    std::string className;   // FindWindow
    Platform::Window window = 0;  // Post: target; FindWindow, Foreground, PointerQuery: the answer
    unsigned message = 0;    // Post
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    int ms = 0;              // Sleep
};

// Back to a clean state: no key down, no window, clock at 0, empty log, no hook.
void Reset();

void SetKeyDown(int vk, bool down);
void AddWindow(Platform::Window window, const std::string& className);
void RemoveWindow(Platform::Window window);
void SetForeground(Platform::Window window);
// The top-level window under the pointer (0: none), which PointerIsOver compares with.
void SetWindowUnderPointer(Platform::Window window);
void SetSeed(uint32_t seed);
void SetKeyName(int vk, const std::string& name);

// Called after each sleep with the new virtual time, outside the layer's lock: scripts input
// that changes while the caller sleeps.
void OnSleep(std::function<void(int64_t nowMs)> hook);

// Called during each window lookup, outside the layer's lock: a lookup that takes long (the clock
// moved on), or during which something else happens.
void OnFindWindow(std::function<void()> hook);

// Moves the virtual clock on, as a call that takes that long does.
void AdvanceMs(int64_t ms);

int64_t NowMs();

// How often WakeClickThread and WakePanel were called since the reset.
struct Wakes {
    int clickThread, panel;
};
Wakes WakesSoFar();
std::vector<Entry> Log();
void ClearLog();

// The entries of one kind, in order.
std::vector<Entry> Calls(Call call);

}  // namespace FakePlatform
