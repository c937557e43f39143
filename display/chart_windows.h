#pragma once
// The arithmetic of the chart windows, apart from any widget: the zoom and scroll clamps, the
// layout of the five windows, the header's period label and the channel named in a setting.

#include <array>
#include <string>
#include <string_view>

namespace kvo {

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
    int height = 0;  // of the chart area
    int headerHeight = 0;
    int stripHeight = 32;  // windows 4 and 5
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

// "Period 240 mn (Sum=4)"; "P\xE9riode 240 mn (Somme=4)" in French (Windows-1252).
std::string PeriodLabel(std::string_view periodText, int summed, bool english);

// The channel (1..23) whose name is `name`, 0 when none.
int ChannelByName(std::string_view name);

}  // namespace kvo
