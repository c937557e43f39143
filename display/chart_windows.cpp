/*
 * Pure arithmetic on the values passed in: axis spans are clamped, window heights shared out in
 * pixels, and the header text and channel number derived without any kept state.
 */
#include "display/chart_windows.h"

#include <algorithm>

#include "data/formulas.h"

namespace kvo {

AxisSpan ClampZoom(AxisSpan zoomed, double rangeEnd) {
    // The minimum stays, so the span narrows: {90, 120} with the range ending at 100 becomes {90,
    // 100}.
    if (zoomed.max > rangeEnd) zoomed.max = rangeEnd;
    return zoomed;
}

AxisSpan ClampScroll(AxisSpan s, double rangeStart, double rangeEnd, double span) {
    if (s.min < rangeStart) {
        s.min = rangeStart;
        s.max = rangeStart + span;
    }
    // Tested last, so the range end wins when the span is longer than the range.
    if (s.max > rangeEnd) {
        s.max = rangeEnd;
        s.min = rangeEnd - span;
    }
    return s;
}

ChartLayout LayoutCharts(const ChartLayoutInput& in) {
    ChartLayout out;
    const int top0 = in.headerHeight + in.margin;
    int free = in.height - top0 - in.margin;
    if (in.shown[3]) free -= in.stripHeight + in.gap;
    if (in.shown[4]) free -= in.stripHeight + in.gap;
    for (int w = 0; w < 3; ++w) out.lineWindows += in.shown[static_cast<std::size_t>(w)] ? 1 : 0;
    // With height 600, header 20, the default sizes and all five shown, free is 498 and h is 498 /
    // 3 - 1 = 165; the tops are 28, 194 and 360.
    const int h = out.lineWindows > 0 ? free / out.lineWindows - in.gap : 0;
    int next = top0;
    for (std::size_t w = 0; w < 3; ++w) {
        if (!in.shown[w]) continue;
        out.top[w] = next;
        out.height[w] = h;
        next += h + in.gap;
    }
    const int bottom = in.height - in.margin;
    out.height[4] = out.height[3] = in.stripHeight;
    out.top[4] = bottom - in.stripHeight;
    // Window 4 drops to the bottom when window 5 is hidden.
    out.top[3] = in.shown[4] ? out.top[4] - in.stripHeight - in.gap : out.top[4];
    return out;
}

std::string PeriodLabel(std::string_view periodText, int summed, bool english) {
    return (english ? "Period " : "P\xE9riode ") + std::string(periodText) + " mn (" +
           (english ? "Sum" : "Somme") + "=" + std::to_string(summed) + ")";
}

int ChannelByName(std::string_view name) {
    const auto& names = DefaultChannelNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace kvo
