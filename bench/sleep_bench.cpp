// How long the platform's sleep overshoots the whole milliseconds asked for. Prints figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    std::printf("%-8s %8s %14s %14s %14s\n", "sleep", "rounds", "median over", "p99 over", "max over");
    for (int ms : {1, 2, 11, 44}) {
        std::vector<double> over;
        const int n = ms >= 44 ? rounds / 4 : rounds;
        for (int i = 0; i < n; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Platform::SleepMs(ms);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            over.push_back(took.count() - ms);
        }
        std::sort(over.begin(), over.end());
        const double median = over[over.size() / 2];
        const double p99 = over[std::min(over.size() - 1, over.size() * 99 / 100)];
        std::printf("%-5d ms %8d %11.3f ms %11.3f ms %11.3f ms\n", ms, n, median, p99, over.back());
    }
    return 0;
}
