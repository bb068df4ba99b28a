// The timings that a ClickTimer asks for, for the benchmark to compare with what arrives.
//   click_replay SEED HOLD...     HOLD is BLATANT:CPS:CLICKS (BLATANT 0 or 1); each hold starts
//                                 a new run, as a press of the button does. Prints
//                                 "<press ms> <release ms>" per click.
//   click_replay --mean BLATANT CPS N
//                                 the mean cycle and rate of N clicks of one run from seed 1.
//   click_replay --cycles BLATANT CPS N
//                                 the whole-millisecond cycle of each of those N clicks.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "click/click_timer.h"

int main(int argc, char** argv) {
    const bool mean = argc == 5 && std::strcmp(argv[1], "--mean") == 0;
    const bool cycles = argc == 5 && std::strcmp(argv[1], "--cycles") == 0;
    if (mean || cycles) {
        ClickTimer timer(1);
        const bool blatant = std::atoi(argv[2]) != 0;
        const int cps = std::atoi(argv[3]);
        const long n = std::atol(argv[4]);
        double total = 0;
        for (long i = 0; i < n; ++i) {
            const ClickTiming t = timer.NextClick(blatant, cps);
            total += t.pressMs + t.releaseMs;
            if (cycles) std::printf("%d\n", t.pressMs + t.releaseMs);
        }
        if (mean) std::printf("mean_cycle_ms %.4f mean_rate_cps %.4f\n", total / n, 1000.0 * n / total);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SEED BLATANT:CPS:CLICKS...\n       %s --mean BLATANT CPS N\n", argv[0], argv[0]);
        return 2;
    }
    ClickTimer timer(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0)));
    for (int i = 2; i < argc; ++i) {
        int blatant = 0, cps = 0, clicks = 0;
        if (std::sscanf(argv[i], "%d:%d:%d", &blatant, &cps, &clicks) != 3) return 2;
        timer.ResetRun();
        for (int c = 0; c < clicks; ++c) {
            const ClickTiming t = timer.NextClick(blatant != 0, cps);
            std::printf("%d %d\n", t.pressMs, t.releaseMs);
        }
    }
    return 0;
}
