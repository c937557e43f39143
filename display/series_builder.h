#pragma once
// What the charts draw, apart from any widget. First the series of every shown window over the
// time range: line windows grouped, peak-filtered and smoothed, step windows as stored or as
// their changes. Then, for a chart's time span and width, the few points per pixel column
// that draw the same picture as all of them. And the cursor readout over the line windows.
// Windows are numbered from 0: line windows 0..2, the sensors' strip 3, the master's strip 4.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "display/chart_math.h"
#include "display/display_config.h"

namespace kvo {

class StoreSummaries;

inline constexpr int kLineWindows = 3;
inline constexpr int kStepSeries = 4;  // at most, in the sensors' strip

// The series of a line window, per unit box (sensor 1..4, master): point i at
// ChartSeries::lineKeys.Key(i).
struct LineWindowSeries {
    std::array<SeriesValues, kUnitBoxes> values;
    std::array<bool, kUnitBoxes> present{};  // the box is checked and the unit has the channel
};

// The series of a step window, each with its own keys: the points where its value may change.
struct StepWindowSeries {
    std::array<PointKeys, kStepSeries> keys;
    std::array<SeriesValues, kStepSeries> values;
};

// Everything the charts draw, made from one generation of the store. It reads the store and
// its summaries in place, so it is good only while the store keeps that generation.
struct ChartSeries {
    std::uint64_t generation = 0;
    PointKeys lineKeys;  // shared by every line series: the groups in the range, ascending
    std::array<LineWindowSeries, kLineWindows> lines;
    std::array<StepWindowSeries, kChartWindows - kLineWindows> steps;
};

// How many series window w (0..4) draws: one per unit box, one per sensor, or one.
int SeriesCount(int window);

// The sequences (channel, slot) whose summaries the series of `config` read, in the order the
// charts read them: what to summarise first.
std::vector<std::pair<int, int>> SummarisedSequences(const DisplayConfig& config);

// The series of every window that `config` shows. Those that have to be computed (records
// summed or smoothed, or out of time order) are computed side by side (RunParts).
ChartSeries BuildChartSeries(const MeasurementStore& store, const StoreSummaries& summaries,
                             const DisplayConfig& config, const AppliedNumbers& numbers,
                             const TimeRange& range);

// One chart to draw: its window, its time span in chart keys and its width in pixel columns.
struct ChartView {
    int window = 0;
    double keyMin = 0, keyMax = 0;
    int columns = 1;
};

// The points that draw series `series` of window `window` (see ReduceForDrawing); empty for a
// series that is not there.
struct DrawnSeries {
    int window = 0;
    int series = 0;
    std::vector<double> keys, values;
};

// Every series of every view's window, reduced for that view; one series a part, side by side.
// In the order of the views, then of the series.
std::vector<DrawnSeries> ReduceForCharts(const ChartSeries& series,
                                         std::span<const ChartView> views);

// What the cursor reads at chart key `at` over line window `window`: the point ReadoutIndex
// picks among the line points, its key, and the value of every line window's unit there
// (none where the unit has no series or no such point). Nothing when that window has no
// series with points.
struct CursorReadout {
    std::size_t index = 0;
    double key = 0;
    std::array<std::array<std::optional<double>, kUnitBoxes>, kLineWindows> values;
};
std::optional<CursorReadout> ReadCursor(const ChartSeries& series, int window, double at);

}  // namespace kvo
