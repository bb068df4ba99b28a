// A stand-in for the game window: a top-level window of a chosen class that prints every
// left-button message that reaches it, one line each:
// "<steady microseconds> press|release|real-press|real-release <fields>", where the real ones are
// the user's own button and the others were posted to the window.
// With grab-pointer (X11), the window grabs the pointer and confines it to itself once it is
// mapped, as a game does while it is played, and prints "pointer-grabbed"; with grab-keyboard, it
// takes the keyboard the moment it is mapped, as full-screen games do (before a window manager
// focuses it, or as soon as another client lets it go), and prints "keyboard-grabbed" (or
// "keyboard-not-grabbed" after 30 s).
// usage: game_window CLASS INSTANCE X Y WIDTH HEIGHT [SECONDS] [grab-pointer] [grab-keyboard]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/test_desktop.h"

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s CLASS INSTANCE X Y WIDTH HEIGHT [SECONDS] [grab-pointer] [grab-keyboard]\n",
                     argv[0]);
        return 2;
    }
    if (!TestDesktop::Open()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    bool grabAtMap = false;
    for (int i = 7; i < argc; ++i) grabAtMap = grabAtMap || std::strcmp(argv[i], "grab-keyboard") == 0;
#ifndef _WIN32
    const Platform::Window window =
        grabAtMap ? TestDesktop::OpenWindowUnmapped(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                                    std::atoi(argv[5]), std::atoi(argv[6]))
                  : TestDesktop::OpenWindow(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                            std::atoi(argv[5]), std::atoi(argv[6]));
    std::printf("ready %llu\n", static_cast<unsigned long long>(window));
    std::fflush(stdout);
    if (grabAtMap) {
        std::printf("keyboard-%s\n", TestDesktop::GrabKeyboardAtMap(window, 30) ? "grabbed" : "not-grabbed");
        std::fflush(stdout);
    }
#else
    const Platform::Window window = TestDesktop::OpenWindow(argv[1], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                                                            std::atoi(argv[5]), std::atoi(argv[6]));
    std::printf("ready %llu\n", static_cast<unsigned long long>(window));
    std::fflush(stdout);
#endif
    long long endUs = -1;
    for (int i = 7; i < argc; ++i) {
        if (std::strcmp(argv[i], "grab-keyboard") == 0) continue;
        if (std::strcmp(argv[i], "grab-pointer") != 0) {
            endUs = TestDesktop::NowUs() + std::atoll(argv[i]) * 1000000LL;
            continue;
        }
#ifndef _WIN32
        bool grabbed = false;
        for (int tries = 0; tries < 500 && !grabbed; ++tries) {
            grabbed = TestDesktop::ConfinePointer(window);
            if (!grabbed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::printf("%s\n", grabbed ? "pointer-grabbed" : "pointer-not-grabbed");
        std::fflush(stdout);
#endif
    }
    while (endUs < 0 || TestDesktop::NowUs() < endUs) {
        for (const auto& r : TestDesktop::Pump(20))
            std::printf("%lld %s%s %s\n", static_cast<long long>(r.atUs), r.real ? "real-" : "",
                        r.press ? "press" : "release", r.detail.c_str());
        std::fflush(stdout);
    }
    TestDesktop::Close();
    return 0;
}
