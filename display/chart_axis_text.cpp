/*
 * Turns chart keys and axis values into label texts and picks the tick density; the functions keep
 * no state and share only the key offset, which they subtract to get back to store seconds.
 */
#include "display/chart_axis_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/date_time.h"
#include "common/rounding.h"

namespace kvo {

std::string ChartKeyText(double key) {
    const auto seconds = static_cast<std::int64_t>(std::llround(key - kChartKeyOffset));
    return FormatDateTime(FromSeconds(seconds), DateTimeFormat::DateTimeMinutes);
}

std::string AxisNumberText(double value) {
    if (!std::isfinite(value)) return {};
    // Rounded once, on the magnitude in thousandths, so that a carry reaches the whole part
    // (1.9996 gives 2000, "2") and -0.0004 gives "0" without a sign.
    const long long thousandths = std::llround(std::fabs(value) * 1000.0);
    if (thousandths == 0) return "0";
    std::string digits = std::to_string(thousandths / 1000);
    std::string whole;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) whole += ' ';
        whole += digits[i];
    }
    std::string text = (value < 0 ? "-" : "") + whole;
    if (const long long fraction = thousandths % 1000; fraction != 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, ".%03lld", fraction);
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return text;
}

bool SpansYears(double minKey, double maxKey) {
    auto year = [](double key) {
        return FromSeconds(static_cast<std::int64_t>(std::llround(key - kChartKeyOffset))).year;
    };
    return year(minKey) != year(maxKey);
}

int AxisTickCount(int pixels) {
    // 45 pixels a tick, held within 2 to 8: 200 pixels give 4.
    return std::clamp(pixels / 45, 2, 8);
}

}  // namespace kvo
