#pragma once
// The texts of the charts' axes and the chart key of a stored time, apart from any widget.

#include <cstdint>
#include <string>

namespace kvo {

// Chart key of a stored timestamp: seconds since 01/01/1970, what the date axis shows (the
// store counts from 30/12/1899).
inline constexpr double kChartKeyOffset = -25569.0 * 86400.0;
inline double ChartKey(std::int64_t storeSeconds) {
    return static_cast<double>(storeSeconds) + kChartKeyOffset;
}
// A chart key as "dd/mm/yyyy hh:nn", to the nearest second.
std::string ChartKeyText(double key);

// A value of a left axis as "# ### ##0.###": thousands apart by a space, at most three
// decimals, no trailing zeros ("1 200", "12.5", "-0.001").
std::string AxisNumberText(double value);
// Whether the time axis from `minKey` to `maxKey` spans more than one year (its labels then
// show the year).
bool SpansYears(double minKey, double maxKey);
// How many ticks a left axis of `pixels` height can carry without its labels touching.
int AxisTickCount(int pixels);

}  // namespace kvo
