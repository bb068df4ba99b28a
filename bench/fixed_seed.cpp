// Benchmark builds only: the click thread's timer starts from a known seed, so that the timings
// it asks for can be computed again with a ClickTimer of the same seed.
#include "platform/platform.h"

#ifndef CLICKER_BENCH_SEED
#error "CLICKER_BENCH_SEED must be defined"
#endif

uint32_t Platform::RandomSeed() { return CLICKER_BENCH_SEED; }
