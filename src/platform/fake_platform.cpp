#include "platform/fake_platform.h"
#include "platform/key_name.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct FakeWindow {
    Platform::Window handle;
    std::string className;
};

std::mutex g_mutex;
bool g_keys[256] = {};
std::vector<FakeWindow> g_windows;  // in the order added; a later window stands above
Platform::Window g_foreground = 0;
Platform::Window g_underPointer = 0;  // the top-level window under the pointer
uint32_t g_seed = 5489;
std::map<int, std::string> g_keyNames;
std::function<void(int64_t)> g_onSleep;
std::function<void()> g_onFindWindow;
int64_t g_now = 0;
int g_clickThreadWakes = 0, g_panelWakes = 0;
std::vector<FakePlatform::Entry> g_log;

FakePlatform::Entry& Record(FakePlatform::Call call) {
    FakePlatform::Entry e;
    e.call = call;
    e.atMs = g_now;
    g_log.push_back(e);
    return g_log.back();
}

}  // namespace

namespace FakePlatform {

void Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::fill(std::begin(g_keys), std::end(g_keys), false);
    g_windows.clear();
    g_foreground = 0;
    g_underPointer = 0;
    g_seed = 5489;
    g_keyNames.clear();
    g_onSleep = nullptr;
    g_onFindWindow = nullptr;
    g_now = 0;
    g_log.clear();
    g_clickThreadWakes = g_panelWakes = 0;
}

void SetWindowUnderPointer(Platform::Window window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_underPointer = window;
}

void SetKeyDown(int vk, bool down) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (vk >= 0 && vk < 256) g_keys[vk] = down;
}

void AddWindow(Platform::Window window, const std::string& className) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.push_back({window, className});
}

void RemoveWindow(Platform::Window window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows.erase(std::remove_if(g_windows.begin(), g_windows.end(),
                                   [&](const FakeWindow& w) { return w.handle == window; }),
                    g_windows.end());
}

void SetForeground(Platform::Window window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_foreground = window;
}

void SetSeed(uint32_t seed) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seed = seed;
}

void SetKeyName(int vk, const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_keyNames[vk] = name;
}

void OnSleep(std::function<void(int64_t)> hook) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_onSleep = std::move(hook);
}

void OnFindWindow(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_onFindWindow = std::move(hook);
}

void AdvanceMs(int64_t ms) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_now += ms;
}

Wakes WakesSoFar() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return {g_clickThreadWakes, g_panelWakes};
}

int64_t NowMs() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_now;
}

std::vector<Entry> Log() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_log;
}

void ClearLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log.clear();
}

std::vector<Entry> Calls(Call call) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Entry> out;
    for (const Entry& e : g_log)
        if (e.call == call) out.push_back(e);
    return out;
}

}  // namespace FakePlatform

namespace Platform {

const char* Open() { return nullptr; }

bool IsKeyDown(int vk) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Record(FakePlatform::Call::KeyQuery).key = vk;
    return vk >= 0 && vk < 256 && g_keys[vk];
}

bool HotkeyDown(int vk) { return IsKeyDown(vk); }

Window FindTopLevelWindow(const char* className) {
    std::function<void()> hook;
    Window found = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (auto it = g_windows.rbegin(); it != g_windows.rend() && !found; ++it)
            if (it->className == className) found = it->handle;
        FakePlatform::Entry& e = Record(FakePlatform::Call::FindWindow);
        e.className = className;
        e.window = found;
        hook = g_onFindWindow;
    }
    if (hook) hook();
    return found;
}

Window ForegroundWindow() {
    std::lock_guard<std::mutex> lock(g_mutex);
    Record(FakePlatform::Call::Foreground).window = g_foreground;
    return g_foreground;
}

bool PointerIsOver(Window window) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Record(FakePlatform::Call::PointerQuery).window = g_underPointer;
    return window != 0 && window == g_underPointer;
}

void PostMouseMessage(Window window, unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FakePlatform::Entry& e = Record(FakePlatform::Call::Post);
    e.window = window;
    e.message = message;
    e.wParam = wParam;
    e.lParam = lParam;
}

void SleepMs(int ms) {
    std::function<void(int64_t)> hook;
    int64_t now;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        Record(FakePlatform::Call::Sleep).ms = ms;
        if (ms > 0) g_now += ms;
        now = g_now;
        hook = g_onSleep;
    }
    if (hook) hook(now);
}

// The idles as Windows has them: sleeps on the virtual clock.
void IdleWait(Idle, int ms) { SleepMs(ms); }

void WakeClickThread() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_clickThreadWakes;
}

void WakePanel() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_panelWakes;
}

uint32_t RandomSeed() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_seed;
}

int KeyNameText(int vk, char* buf, int cap) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (cap <= 0) return 0;
    buf[0] = '\0';
    auto it = g_keyNames.find(vk);
    if (it == g_keyNames.end()) return 0;
    return CopyKeyName(it->second.c_str(), buf, cap);
}

}  // namespace Platform
