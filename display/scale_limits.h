#pragma once
// The limits typed in the Scale window, read and checked apart from the window: exact limits
// for a line chart's value axis and for the time axis of every chart.

#include <optional>
#include <string>
#include <string_view>

#include "display/chart_math.h"
#include "display/chart_windows.h"

namespace kvo {

// The window's four boxes as typed: numbers for the value axis, "dd/mm/yyyy hh:nn:ss" for the
// time axis.
struct ScaleTexts {
    std::string valueMin, valueMax, timeMin, timeMax;
};

// A number for the value axis; nothing when the text is not one.
std::optional<double> ParseScaleValue(std::string_view text);
// A "dd/mm/yyyy hh:nn:ss" date and time as a chart key; nothing when it is not a valid one.
std::optional<double> ParseScaleTime(std::string_view text);

// The four texts read (time limits as chart keys), or the first one in the window's order that
// does not read.
struct ScaleLimits {
    AxisSpan value{0, 0}, time{0, 0};
};
struct ParsedScale {
    std::optional<ScaleLimits> limits;
    std::string badText;
};
ParsedScale ParseScale(const ScaleTexts& texts);

// What limits do to the charts, step by step: the value axis takes them when the minimum is
// below the maximum, else nothing changes; then the time limits, clamped to the range, go to
// every chart when they still hold a span (the value axis keeps its new limits when not).
struct ScaleCheck {
    bool valueOk = false;
    bool timeOk = false;
    AxisSpan time{0, 0};  // clamped to the range
};
ScaleCheck CheckScale(const ScaleLimits& limits, double rangeStart, double rangeEnd);

}  // namespace kvo
