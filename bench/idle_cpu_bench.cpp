// CPU time of the click thread while armed with the button up: it polls every 2 ms. Prints figures.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "click/clicker_thread.h"
#include "click/state.h"
#include "cpu_time.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (const char* error = Platform::Open()) {
        std::fprintf(stderr, "%s\n", error);
        return 1;
    }
    State::enabled = true;
    State::bindKey = 'K';  // a bound hotkey is polled on every pass as well
    std::thread clicker(ClickerThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;

    g_Running = false;
    clicker.join();
    std::printf("armed, button up, hotkey bound: %.1f s wall, %.3f s CPU = %.2f%% of one core\n",
                wall.count(), cpu, 100.0 * cpu / wall.count());
    return 0;
}
