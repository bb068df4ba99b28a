#include "platform/random_seed.h"

#include <chrono>
#include <random>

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
        std::random_device device;
        return static_cast<uint32_t>(device());
    });
}

}  // namespace Platform
