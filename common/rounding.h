#pragma once
// The one rounding rule of the program: nearest integer, halves to even.

#include <cmath>

namespace kvo {

// Nearest integer; a value exactly halfway goes to the even neighbour (12.5 -> 12, 13.5 -> 14).
inline double RoundHalfEven(double v) {
    // std::nearbyint honours the current rounding mode, which is round-to-nearest-even
    // unless someone changed it; do the tie-break ourselves so that nothing depends on it.
    const double fl = std::floor(v);
    const double diff = v - fl;
    if (diff < 0.5) return fl;
    if (diff > 0.5) return fl + 1.0;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

// Rounds to a step of 1/k (k = 1000 rounds to 0.001): N(v * k) / k.
inline double RoundToStep(double v, double k) { return RoundHalfEven(v * k) / k; }

}  // namespace kvo
