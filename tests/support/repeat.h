// Test texts made of a piece repeated.
#pragma once

#include <string>

inline std::string Times(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}
