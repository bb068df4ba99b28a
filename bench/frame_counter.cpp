// Benchmark builds only: one line on stdout for every frame drawn, for the benchmark to count.
#include "host/frame_counter.h"

#include <cstdio>

void CountFrame() {
    std::fputs("frame\n", stdout);
    std::fflush(stdout);
}
