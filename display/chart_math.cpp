#include "display/chart_math.h"

#include <algorithm>

#include "common/rounding.h"
#include "display/formulas.h"

namespace kvo {

std::vector<ChartPoint> LinePoints(std::span<const double> x, std::span<const std::int64_t> t,
                                   int summed, int smoothing, bool peakFilter,
                                   std::int64_t rangeStart, std::int64_t rangeEnd) {
    std::vector<ChartPoint> out;
    const std::size_t len = std::min(x.size(), t.size());
    const int n = std::max(1, summed);
    const int l = std::max(1, smoothing);
    if (len == 0) return out;
    const int a = l / 2;
    const int b = (l % 2 == 1) ? a : a - 1;
    const auto m = static_cast<std::size_t>(RoundHalfEven(static_cast<double>(len) / n));

    auto value = [&](std::size_t i) {
        if (peakFilter && i >= 1 && i + 2 <= len) {
            const double prev = x[i - 1], next = x[i + 1];
            if (x[i] > kPeakFactor * prev && x[i] > kPeakFactor * next) return (prev + next) / 2.0;
        }
        return x[i];
    };
    std::vector<double> s(m);
    for (std::size_t g = 0; g < m; ++g) {
        const std::size_t first = g * static_cast<std::size_t>(n);
        const std::size_t last = std::min(len, first + static_cast<std::size_t>(n));
        double sum = 0;
        for (std::size_t i = first; i < last; ++i) sum += value(i);
        s[g] = sum / static_cast<double>(last - first);
    }
    out.reserve(m);
    // Window sums from prefix sums: a long smoothing costs no more than a short one.
    std::vector<double> prefix(m + 1, 0.0);
    for (std::size_t g = 0; g < m; ++g) prefix[g + 1] = prefix[g] + s[g];
    for (std::size_t j = 1; j <= m; ++j) {
        double v = s[j - 1];
        if (static_cast<std::int64_t>(j) > a && static_cast<std::int64_t>(j) <= static_cast<std::int64_t>(m) - b) {
            double sum = 0;
            if (l <= 16) {
                // Short windows summed directly, so that the result is the plain mean.
                for (std::size_t k = j - static_cast<std::size_t>(a); k <= j + static_cast<std::size_t>(b); ++k) sum += s[k - 1];
            } else {
                sum = prefix[j + static_cast<std::size_t>(b)] - prefix[j - static_cast<std::size_t>(a) - 1];
            }
            v = sum / l;
        }
        const std::int64_t at = t[(j - 1) * static_cast<std::size_t>(n)];
        if (at >= rangeStart && at <= rangeEnd) out.push_back({at, v});
    }
    return out;
}

std::vector<ChartPoint> StepPoints(std::span<const double> x, std::span<const std::int64_t> t,
                                   std::int64_t rangeStart, std::int64_t rangeEnd) {
    std::vector<ChartPoint> out;
    const std::size_t len = std::min(x.size(), t.size());
    for (std::size_t i = 0; i < len; ++i) {
        if (t[i] >= rangeStart && t[i] <= rangeEnd) out.push_back({t[i], x[i]});
    }
    return out;
}

std::size_t ReadoutIndex(std::span<const double> times, double at) {
    if (times.empty()) return 0;
    const auto it = std::lower_bound(times.begin(), times.end(), at);
    std::size_t k = it == times.end() ? times.size() - 1 : static_cast<std::size_t>(it - times.begin());
    return k == 0 ? 0 : k - 1;
}

AxisSpan ClampZoom(AxisSpan zoomed, double rangeEnd) {
    if (zoomed.max > rangeEnd) zoomed.max = rangeEnd;
    return zoomed;
}

AxisSpan ClampScroll(AxisSpan s, double rangeStart, double rangeEnd, double span) {
    if (s.min < rangeStart) {
        s.min = rangeStart;
        s.max = rangeStart + span;
    }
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
    out.top[3] = in.shown[4] ? out.top[4] - in.stripHeight - in.gap : out.top[4];
    return out;
}

std::string PeriodLabel(std::string_view periodText, int summed, bool english) {
    return "Period " + std::string(periodText) + " mn (" + (english ? "Sum" : "Somme") + "=" +
           std::to_string(summed) + ")";
}

int ChannelByName(std::string_view name) {
    const auto& names = DefaultChannelNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace kvo
