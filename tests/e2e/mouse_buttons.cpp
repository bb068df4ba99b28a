// Swaps the primary and secondary mouse buttons as a left-handed user does in the mouse settings,
// or puts them back, and says what the system now holds.
// usage: mouse_buttons swap|unswap
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 || (std::strcmp(argv[1], "swap") != 0 && std::strcmp(argv[1], "unswap") != 0)) {
        std::fprintf(stderr, "usage: %s swap|unswap\n", argv[0]);
        return 2;
    }
    const BOOL swap = std::strcmp(argv[1], "swap") == 0;
    // Saved as the settings' own page saves it, so that a program started after it finds it.
    if (!SystemParametersInfoW(SPI_SETMOUSEBUTTONSWAP, swap, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) {
        std::fprintf(stderr, "the setting was refused\n");
        return 1;
    }
    std::printf("swapped=%d\n", GetSystemMetrics(SM_SWAPBUTTON));
    return GetSystemMetrics(SM_SWAPBUTTON) == swap ? 0 : 1;
}
