#pragma once
// The math behind the charts, apart from any widget: the points a line or step chart draws,
// the cursor readout's index, the zoom and scroll clamps, the layout of the chart windows.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvo {

struct ChartPoint {
    std::int64_t t;  // seconds since 30/12/1899
    double v;
};

inline constexpr double kPeakFactor = 3.0;

// Line charts: groups of `summed` records averaged (the last group over the records present
// when the count was rounded up), the peak filter on single spikes, a centred moving average
// of `smoothing` groups; only points inside [rangeStart, rangeEnd] are returned.
std::vector<ChartPoint> LinePoints(std::span<const double> x, std::span<const std::int64_t> t,
                                   int summed, int smoothing, bool peakFilter,
                                   std::int64_t rangeStart, std::int64_t rangeEnd);

// Step charts: every record inside the range, as stored.
std::vector<ChartPoint> StepPoints(std::span<const double> x, std::span<const std::int64_t> t,
                                   std::int64_t rangeStart, std::int64_t rangeEnd);

// Index of the point the cursor reads at time `at` among ascending times: the point before
// the first one at or after `at`; the next-to-last right of the last point; 0 before the first.
std::size_t ReadoutIndex(std::span<const double> times, double at);

struct AxisSpan {
    double min, max;
};
// After a zoom: the maximum no later than the range end; the span is the new width.
AxisSpan ClampZoom(AxisSpan zoomed, double rangeEnd);
// After a scroll: the span kept, pinned to the range start, then to the range end.
AxisSpan ClampScroll(AxisSpan scrolled, double rangeStart, double rangeEnd, double span);

// The chart area: header on top, shown line windows sharing the free height in the order
// 1, 2, 3, window 5 at the bottom and window 4 above it.
struct ChartLayoutInput {
    int height = 0;          // of the chart area
    int headerHeight = 0;
    int stripHeight = 32;    // windows 4 and 5
    int gap = 1;
    int margin = 8;
    std::array<bool, 5> shown{};
};
struct ChartLayout {
    std::array<int, 5> top{};
    std::array<int, 5> height{};
    int lineWindows = 0;
};
ChartLayout LayoutCharts(const ChartLayoutInput& in);

// "Period 240 mn (Sum=4)", "Somme" in French.
std::string PeriodLabel(std::string_view periodText, int summed, bool english);

// The channel (1..23) whose name is `name`, 0 when none.
int ChannelByName(std::string_view name);

}  // namespace kvo
