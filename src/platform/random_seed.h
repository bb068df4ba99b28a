#pragma once

#include <cstdint>
#include <functional>

namespace Platform {

// One value from source; where the source throws, a value mixed from a high-resolution clock
// and a stack address, so that the clicker still starts with an unpredictable seed.
uint32_t SeedOrFallback(const std::function<uint32_t()>& source);

}  // namespace Platform
