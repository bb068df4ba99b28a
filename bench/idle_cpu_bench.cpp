// CPU time of the click thread while armed, with a hotkey bound and the button up: on Windows it
// polls every 2 ms, on X11 it waits for the layer's events. Beside it, a thread that does nothing
// but 2 ms sleeps: the cost of those wake-ups alone on this machine. Prints figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "cpu_time.h"
#include "platform/platform.h"

namespace {

void Measure(const char* what, double seconds, const std::function<void()>& body) {
    g_Running = true;
    std::thread thread(body);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
    g_Running = false;
    Platform::WakeClickThread();  // as the program's end does
    thread.join();
    std::printf("%s: %.1f s wall, %.3f s CPU = %.2f%% of one core\n", what, wall.count(), cpu,
                100.0 * cpu / wall.count());
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (const char* error = Platform::Open()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    State::enabled = true;
    State::bindKey = 'K';  // a bound hotkey is polled on every pass as well
    Measure("click thread, armed, button up, hotkey bound", seconds, ClickerThread);
    Measure("a thread that only sleeps 2 ms at a time", seconds, [] {
        while (g_Running.load(kRelaxed)) Platform::SleepMs(kShortIdleMs);
    });
    return 0;
}
