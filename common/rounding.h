#pragma once
// The one rounding rule of the program: nearest integer, halves to even.

#include <cmath>

namespace kvo {

// Nearest integer; a value exactly halfway goes to the even neighbour (12.5 -> 12, 13.5 -> 14).
inline double RoundHalfEven(double v) {
    // Below 2^51, adding and taking away 1.5 * 2^52 leaves the nearest integer, halves to even
    // (IEEE arithmetic in its default mode, which the program never changes); no branch to
    // mispredict in loops over millions of values. A zero keeps its sign.
    if (std::fabs(v) < 2251799813685248.0) {
        constexpr double kShift = 6755399441055744.0;
        const double r = (v + kShift) - kShift;
        return v == 0.0 ? v : r;
    }
    const double fl = std::floor(v);
    const double diff = v - fl;  // exact
    if (diff < 0.5) return fl;
    if (diff > 0.5) return fl + 1.0;
    // A half is only possible below 2^52, where the cast is exact.
    return (static_cast<long long>(fl) & 1) == 0 ? fl : fl + 1.0;
}

// Rounds to a step of 1/k (k = 1000 rounds to 0.001): N(v * k) / k.
inline double RoundToStep(double v, double k) {
    return RoundHalfEven(v * k) / k;
}

}  // namespace kvo
