#include "platform/random_seed.h"

#include <chrono>
#include <random>
#include <stdexcept>

#ifdef __linux__
#include <sys/random.h>
#endif

#include "platform/platform.h"

namespace Platform {

namespace {
// SplitMix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
}  // namespace

uint32_t SeedOrFallback(const std::function<uint32_t()>& source) {
    try {
        return source();
    } catch (...) {
        const int local = 0;
        const auto ticks = static_cast<uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const uint64_t mixed = Mix(ticks ^ Mix(reinterpret_cast<std::uintptr_t>(&local)));
        return static_cast<uint32_t>(mixed ^ (mixed >> 32));
    }
}

uint32_t RandomSeed() {
    return SeedOrFallback([] {
#ifdef __linux__
        // The kernel's source, asked directly: the C++ runtime's random_device would read it through
        // arc4random where glibc has one (2.36 on), and the portable program runs on older ones.
        uint32_t value = 0;
        if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
            throw std::runtime_error("getrandom failed");
        return value;
#else
        std::random_device device;
        return static_cast<uint32_t>(device());
#endif
    });
}

}  // namespace Platform
