// A stand-in for the game window: a top-level window of a chosen class that prints every
// left-button message that reaches it, one line each:
// "<steady microseconds> press|release|real-press|real-release <fields>", where the real ones are
// the user's own button and the others were posted to the window.
// usage: game_window CLASS INSTANCE X Y WIDTH HEIGHT [SECONDS]
#include <cstdio>
#include <cstdlib>

#include "support/test_desktop.h"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s CLASS INSTANCE X Y WIDTH HEIGHT [SECONDS]\n", argv[0]);
        return 2;
    }
    if (!TestDesktop::Open()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const Platform::Window window = TestDesktop::OpenWindow(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                                            std::atoi(argv[5]), std::atoi(argv[6]));
    std::printf("ready %llu\n", static_cast<unsigned long long>(window));
    std::fflush(stdout);
    const long long endUs = argc > 7 ? TestDesktop::NowUs() + std::atoll(argv[7]) * 1000000LL : -1;
    while (endUs < 0 || TestDesktop::NowUs() < endUs) {
        for (const auto& r : TestDesktop::Pump(20))
            std::printf("%lld %s%s %s\n", static_cast<long long>(r.atUs), r.real ? "real-" : "",
                        r.press ? "press" : "release", r.detail.c_str());
        std::fflush(stdout);
    }
    TestDesktop::Close();
    return 0;
}
