#include "click/state.h"

namespace State {
std::atomic<int32_t> cps{13};
std::atomic<bool> enabled{false};
std::atomic<bool> blatant{false};
std::atomic<int32_t> bindKey{0};
std::atomic<bool> isBinding{false};
}  // namespace State

std::atomic<bool> g_Running{true};
