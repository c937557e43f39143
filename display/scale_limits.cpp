/*
 * Turns typed texts into limits in two steps: ParseScale reads all four and reports the first bad
 * one, then CheckScale tests their order and clips the times to the range. Neither changes a
 * chart; the caller acts on the result.
 */
#include "display/scale_limits.h"

#include <algorithm>

#include "common/date_time.h"
#include "common/number_format.h"

namespace kvo {

std::optional<double> ParseScaleValue(std::string_view text) {
    double v = 0;
    if (!TryParseDecimal(text, v)) return std::nullopt;
    return v;
}

std::optional<double> ParseScaleTime(std::string_view text) {
    // The length test comes first because text[10] must exist.
    if (text.size() < 11 || text[10] != ' ') return std::nullopt;
    const auto date = ParseDate(text.substr(0, 10));
    if (!date) return std::nullopt;
    // hh:nn:ss
    int hms[3] = {0, 0, 0};
    std::string_view rest = text.substr(11);
    for (int i = 0; i < 3; ++i) {
        const std::size_t colon = i < 2 ? rest.find(':') : rest.size();
        if (colon == std::string_view::npos) return std::nullopt;
        std::int64_t part = 0;
        // These bounds just keep the cast to int exact; an hour of 75 gets through and is left to
        // IsValid below.
        if (!TryParseInteger(rest.substr(0, colon), part) || part < 0 || part > 99)
            return std::nullopt;
        hms[i] = static_cast<int>(part);
        rest = i < 2 ? rest.substr(colon + 1) : std::string_view();
    }
    DateTime dt = *date;
    dt.hour = hms[0];
    dt.minute = hms[1];
    dt.second = hms[2];
    if (!IsValid(dt)) return std::nullopt;
    return ChartKey(ToSeconds(dt));
}

ParsedScale ParseScale(const ScaleTexts& texts) {
    ParsedScale out;
    const auto vmin = ParseScaleValue(texts.valueMin), vmax = ParseScaleValue(texts.valueMax);
    const auto tmin = ParseScaleTime(texts.timeMin), tmax = ParseScaleTime(texts.timeMax);
    if (!vmin) {
        out.badText = texts.valueMin;
    } else if (!vmax) {
        out.badText = texts.valueMax;
    } else if (!tmin) {
        out.badText = texts.timeMin;
    } else if (!tmax) {
        out.badText = texts.timeMax;
    } else {
        out.limits = ScaleLimits{{*vmin, *vmax}, {*tmin, *tmax}};
    }
    return out;
}

// With a range of 100 to 200, times 150 to 300 become 150 to 200, while 210 to 300 become 210 to
// 200 and timeOk stays false. Equal limits fail either test. When the value test fails, the times
// are not looked at and timeOk is false too.
ScaleCheck CheckScale(const ScaleLimits& limits, double rangeStart, double rangeEnd) {
    ScaleCheck c;
    c.valueOk = limits.value.min < limits.value.max;
    if (!c.valueOk) return c;
    c.time = {std::max(limits.time.min, rangeStart), std::min(limits.time.max, rangeEnd)};
    c.timeOk = c.time.min < c.time.max;
    return c;
}

}  // namespace kvo
