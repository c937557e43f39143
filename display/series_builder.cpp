/*
 * Selects the stored measurements that fall in a time range, shapes them into chart series and
 * later thins those to what a given chart width can show. BuildChartSeries drives a Builder:
 * ascending, unsmoothed data is referred to in place, and the rest becomes parts that run together
 * at the end. ReduceForCharts and ReadCursor then work from the finished ChartSeries alone. All
 * line series share one set of keys, so index i means the same moment in each of them; step series
 * carry their own keys.
 */
#include "display/series_builder.h"

#include <algorithm>
#include <functional>

#include "common/parts.h"
#include "data/formulas.h"
#include "display/store_summaries.h"

namespace kvo {

namespace {

// The line groups inside the range (the time of group j is that of its first record):
// usually one ascending run of groups, found by binary search; when the times go back
// somewhere, the groups in the range listed in the order of time.
struct LineGroups {
    // While ascending is true, first and count describe the run and listed stays empty; otherwise
    // listed holds the group numbers and first is unused. count is right in both cases.
    bool ascending = true;
    std::size_t first = 0, count = 0;
    std::vector<std::size_t> listed;
};

// Looks at the first record of each group and no others, so groups can ascend when records do not:
// times 0, 10, 5, 15 summed by 2 give group times 0 and 5. The scan is skipped when the caller
// already knows the order.
LineGroups FindLineGroups(const TimeColumn& times, std::size_t summed, bool knownAscending,
                          const TimeRange& range) {
    LineGroups g;
    const std::size_t groups = LineGroupCount(times.size(), static_cast<int>(summed));
    auto timeOf = [&](std::size_t j) { return times[j * summed]; };
    if (!knownAscending) {
        for (std::size_t j = 1; j < groups && g.ascending; ++j) {
            g.ascending = timeOf(j - 1) <= timeOf(j);
        }
    }
    if (g.ascending) {
        // Two binary searches, with both ends of the range included. For group times 0, 10, 20, 30
        // and a range of 10 to 20, the first stops at 1 and the second at 3, so count is 2. The
        // second starts from the first's result, which keeps count from going below zero.
        std::size_t lo = 0, hi = groups;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (timeOf(mid) < range.start)
                lo = mid + 1;
            else
                hi = mid;
        }
        g.first = lo;
        hi = groups;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (timeOf(mid) <= range.end)
                lo = mid + 1;
            else
                hi = mid;
        }
        g.count = lo - g.first;
        return g;
    }
    for (std::size_t j = 0; j < groups; ++j) {
        if (timeOf(j) >= range.start && timeOf(j) <= range.end) g.listed.push_back(j);
    }
    // Stable, so groups with equal times stay in record order.
    std::stable_sort(g.listed.begin(), g.listed.end(),
                     [&](std::size_t x, std::size_t y) { return timeOf(x) < timeOf(y); });
    g.count = g.listed.size();
    return g;
}

// Keys must follow the same order as the values from ComputedLine, as the two are paired by index.
// An ascending run needs just the column, a step of summed records and a start; a listed one needs
// its keys written out.
PointKeys LineKeys(const TimeColumn& times, std::size_t summed, const LineGroups& g) {
    if (g.ascending) return PointKeys(times, summed, g.first, g.count, ChartKey(0));
    std::vector<double> keys(g.listed.size());
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = ChartKey(times[g.listed[i] * summed]);
    return PointKeys(std::move(keys));
}

// The values of the line groups in the range, computed over the whole channel (the points
// near the range's edges are smoothed with values outside it).
std::vector<double> ComputedLine(std::span<const double> values, std::size_t records, int summed,
                                 int smoothing, bool peak, const LineGroups& g) {
    // The group numbers in g index this result directly, so LineValues has to give one value for
    // each group that FindLineGroups counted.
    std::vector<double> all = LineValues(values, records, summed, smoothing, peak);
    if (!g.ascending) {
        std::vector<double> mine(g.listed.size());
        for (std::size_t i = 0; i < mine.size(); ++i) mine[i] = all[g.listed[i]];
        return mine;
    }
    // When the range takes in the whole channel, the vector is handed over without copying a
    // slice.
    if (g.first == 0 && all.size() == g.count) return all;
    return std::vector<double>(all.begin() + static_cast<std::ptrdiff_t>(g.first),
                               all.begin() + static_cast<std::ptrdiff_t>(g.first + g.count));
}

// A step series when the records' times go back somewhere: the points where the value
// changes in the order of time, and the last one.
void StepChanges(std::span<const double> values, const TimeColumn& times, const TimeRange& range,
                 PointKeys& keys, SeriesValues& out) {
    std::vector<std::size_t> order;
    // The shorter length sets the limit: an absent slot arrives as an empty span, and both outputs
    // then end up empty.
    for (std::size_t i = 0; i < std::min(values.size(), times.size()); ++i) {
        if (times[i] >= range.start && times[i] <= range.end) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return times[x] < times[y]; });
    std::vector<double> k, v;
    for (std::size_t j = 0; j < order.size(); ++j) {
        const std::size_t i = order[j];
        // Values 3, 3, 3, 5, 5 keep the first, fourth and fifth points. The last is kept even
        // without a change so that the step reaches the end of the data. The j == 0 test also
        // guards v.back() on an empty vector.
        if (j == 0 || j + 1 == order.size() || values[i] != v.back()) {
            k.push_back(ChartKey(times[i]));
            v.push_back(values[i]);
        }
    }
    keys = PointKeys(std::move(k));
    out = SeriesValues(std::move(v));
}

// Builds the series of one ChartSeries; what takes a while goes to `parts`, run once all are
// listed.
class Builder {
  public:
    // Keeps references to its arguments, which must outlive Run. A summed count below 1 is raised
    // to 1, since summed_ is the stride from one group to the next.
    Builder(const MeasurementStore& store, const StoreSummaries& summaries,
            const DisplayConfig& config, const AppliedNumbers& numbers, const TimeRange& range,
            ChartSeries& out)
        : store_(store),
          summaries_(summaries),
          config_(config),
          numbers_(numbers),
          range_(range),
          out_(out),
          times_(store.Timestamps()),
          summed_(static_cast<std::size_t>(std::max(1, numbers.summed))) {}

    // Call before Steps, which reads the lineAscending_ set here.
    void Lines() {
        groups_ = FindLineGroups(times_, summed_, summaries_.TimesAscending(), range_);
        lineAscending_ = groups_.ascending;
        out_.lineKeys = LineKeys(times_, summed_, groups_);
        for (int w = 0; w < kLineWindows; ++w) {
            if (config_.Shown(w)) LineWindow(w);
        }
    }

    void Steps() {
        // Read in place when the records' times ascend: the charts draw what each column
        // shows of them.
        recordsAscending_ = summaries_.TimesAscending() || (summed_ == 1 && lineAscending_);
        if (recordsAscending_) {
            firstRecord_ = times_.LowerBound(range_.start);
            // The max prevents the unsigned subtraction from wrapping when the range ends before
            // it starts.
            records_ = std::max(times_.UpperBound(range_.end), firstRecord_) - firstRecord_;
        }
        StepWindowSeries& sensors = out_.steps[0];
        if (config_.Shown(3)) {
            for (int u = 0; u < kStepSeries; ++u) {
                const auto ui = static_cast<std::size_t>(u);
                if (config_.checked[3][ui]) {
                    Step(channel::kShocks, u + 1, sensors.keys[ui], sensors.values[ui]);
                }
            }
        }
        StepWindowSeries& master = out_.steps[1];
        if (config_.Shown(4)) Step(config_.Channel(4), 1, master.keys[0], master.values[0]);
    }

    // Call last: the parts read groups_ and write into out_, each to its own series.
    void Run() {
        RunParts(parts_.size(), [&](std::size_t p, const PartStop&) { parts_[p](); });
    }

  private:
    void LineWindow(int w) {
        const auto wi = static_cast<std::size_t>(w);
        LineWindowSeries& window = out_.lines[wi];
        const int c = config_.Channel(w);
        const bool peak = config_.peakFilter;
        const int smoothing = numbers_.smoothing[wi];
        for (int u = 0; u < kUnitBoxes; ++u) {
            const auto ui = static_cast<std::size_t>(u);
            if (!config_.checked[wi][ui]) continue;
            // The master box reads slot 1; box u otherwise reads slot u + 1. SummarisedSequences
            // repeats this rule and has to change with it.
            const int slot = u == kMasterBox ? 1 : u + 1;
            if (!store_.Holds(c, slot) || times_.empty()) continue;
            // Set now, though the values may not exist until Run has finished.
            window.present[ui] = true;
            if (lineAscending_ && summed_ == 1 && smoothing <= 1) {
                // One record a point, nothing smoothed: the records themselves.
                window.values[ui] = SeriesValues(store_, c, slot, groups_.first, groups_.count,
                                                 peak, summaries_.Tiles(c, slot, peak));
                continue;
            }
            // A million records a series take a while.
            parts_.push_back([this, c, slot, smoothing, peak, &target = window.values[ui]] {
                const std::vector<double> values = Sequence(c, slot);
                target = SeriesValues(
                    ComputedLine(values, times_.size(), numbers_.summed, smoothing, peak, groups_));
            });
        }
    }

    void Step(int c, int slot, PointKeys& keys, SeriesValues& out) {
        if (recordsAscending_) {
            const std::size_t size = store_.Holds(c, slot) ? times_.size() : 0;
            // Counts the records from firstRecord_ on. With 100 records and firstRecord_ at 90 it
            // is 10; an absent slot has size 0, and the min makes that 0 - 0 instead of a wrapped
            // difference.
            const std::size_t present = size - std::min(size, firstRecord_);
            keys = PointKeys(times_, 1, firstRecord_, std::min(records_, present), ChartKey(0));
            // Takes its length from the keys, so the two cannot differ in size.
            out = SeriesValues(store_, c, slot, firstRecord_, keys.Size(), false,
                               summaries_.Tiles(c, slot, false));
            return;
        }
        parts_.push_back([this, c, slot, &keys, &out] {
            StepChanges(Sequence(c, slot), times_, range_, keys, out);
        });
    }

    // A whole sequence of the store, copied for a series computed from it; empty for an
    // absent slot.
    std::vector<double> Sequence(int c, int slot) const {
        std::vector<double> values(store_.Holds(c, slot) ? times_.size() : 0);
        store_.CopyValues(c, slot, 0, values);
        return values;
    }

    const MeasurementStore& store_;
    const StoreSummaries& summaries_;
    const DisplayConfig& config_;
    const AppliedNumbers& numbers_;
    const TimeRange& range_;
    ChartSeries& out_;
    const TimeColumn times_;
    const std::size_t summed_;
    LineGroups groups_;
    bool lineAscending_ = true, recordsAscending_ = true;
    std::size_t firstRecord_ = 0, records_ = 0;
    std::vector<std::function<void()>> parts_;
};

}  // namespace

// Lists channel and slot pairs for the checked boxes of the shown windows, by the same choices as
// Lines and Steps. Repeats are not removed.
std::vector<std::pair<int, int>> SummarisedSequences(const DisplayConfig& config) {
    std::vector<std::pair<int, int>> out;
    for (int w = 0; w < kLineWindows; ++w) {
        if (!config.Shown(w)) continue;
        for (int u = 0; u < kUnitBoxes; ++u) {
            if (config.checked[static_cast<std::size_t>(w)][static_cast<std::size_t>(u)])
                out.emplace_back(config.Channel(w), u == kMasterBox ? 1 : u + 1);
        }
    }
    if (config.Shown(3)) {
        for (int u = 0; u < kStepSeries; ++u) {
            if (config.checked[3][static_cast<std::size_t>(u)])
                out.emplace_back(channel::kShocks, u + 1);
        }
    }
    if (config.Shown(4)) out.emplace_back(config.Channel(4), 1);
    return out;
}

int SeriesCount(int window) {
    return window < kLineWindows ? kUnitBoxes : window == 3 ? kStepSeries : 1;
}

ChartSeries BuildChartSeries(const MeasurementStore& store, const StoreSummaries& summaries,
                             const DisplayConfig& config, const AppliedNumbers& numbers,
                             const TimeRange& range) {
    ChartSeries out;
    out.generation = store.Generation();
    Builder b(store, summaries, config, numbers, range, out);
    // The list is passed on before the Builder asks for tiles.
    summaries.Prefer(SummarisedSequences(config));
    b.Lines();
    b.Steps();
    // The queued parts hold references into out, so they have to finish before it is returned.
    b.Run();
    return out;
}

namespace {

bool LinePresent(const ChartSeries& series, int window, int unit) {
    return series.lines[static_cast<std::size_t>(window)].present[static_cast<std::size_t>(unit)];
}

}  // namespace

// Gives one entry for each series of each view, in view order. An absent line series keeps its
// place with empty keys and values, so positions do not depend on which boxes are checked.
std::vector<DrawnSeries> ReduceForCharts(const ChartSeries& series,
                                         std::span<const ChartView> views) {
    std::vector<DrawnSeries> out;
    std::vector<std::size_t> viewOf;
    // The line charts' columns, found once for all the series that share their keys.
    std::vector<ColumnSplit> splits(views.size());
    for (std::size_t v = 0; v < views.size(); ++v) {
        const ChartView& view = views[v];
        if (view.window < kLineWindows) {
            splits[v] = SplitColumns(series.lineKeys, view.keyMin, view.keyMax, view.columns);
        }
        for (int s = 0; s < SeriesCount(view.window); ++s) {
            out.push_back({view.window, s, {}, {}});
            viewOf.push_back(v);
            // Room for the most ReduceForDrawing gives, made here: the calling thread frees
            // these buffers, and memory that the parts' threads made would go back to their
            // own heaps instead, leaving the drawing that follows on this thread to find new
            // memory (a few ms more for a chart area's first drawing in the benchmark).
            if (view.window >= kLineWindows || LinePresent(series, view.window, s)) {
                // 800 columns make room for 3202 points; a column count of 0 or less is treated as
                // 1 and gives 6.
                const auto room = static_cast<std::size_t>(4 * std::max(view.columns, 1) + 2);
                out.back().keys.reserve(room);
                out.back().values.reserve(room);
            }
        }
    }
    // Each part fills its own entry, and out must not grow from here on, or the references held by
    // running parts would dangle.
    RunParts(out.size(), [&](std::size_t p, const PartStop&) {
        DrawnSeries& d = out[p];
        const ChartView& view = views[viewOf[p]];
        const auto s = static_cast<std::size_t>(d.series);
        if (d.window < kLineWindows) {
            if (!LinePresent(series, d.window, d.series)) return;
            const LineWindowSeries& line = series.lines[static_cast<std::size_t>(d.window)];
            ReduceForDrawing(series.lineKeys, line.values[s], splits[viewOf[p]], false, d.keys,
                             d.values);
        } else {
            // Window 3 maps to steps[0] and window 4 to steps[1]. Each step series has its own
            // keys, so its columns are worked out per series and not taken from splits.
            const StepWindowSeries& step =
                series.steps[static_cast<std::size_t>(d.window - kLineWindows)];
            ReduceForDrawing(step.keys[s], step.values[s], view.keyMin, view.keyMax, view.columns,
                             true, d.keys, d.values);
        }
    });
    return out;
}

// The window under the cursor decides whether there is a readout: it needs at least one series
// present. The values then come from all the line windows at that same index, which the shared
// keys make possible.
std::optional<CursorReadout> ReadCursor(const ChartSeries& series, int window, double at) {
    if (window < 0 || window >= kLineWindows) return std::nullopt;
    const auto& present = series.lines[static_cast<std::size_t>(window)].present;
    if (series.lineKeys.Size() == 0 ||
        std::none_of(present.begin(), present.end(), [](bool p) { return p; })) {
        return std::nullopt;
    }
    CursorReadout r;
    r.index = ReadoutIndex(series.lineKeys, at);
    r.key = series.lineKeys.Key(r.index);
    for (std::size_t w = 0; w < series.lines.size(); ++w) {
        const LineWindowSeries& line = series.lines[w];
        for (std::size_t u = 0; u < line.values.size(); ++u) {
            // A series that is absent or too short for the index leaves its entry as CursorReadout
            // initialised it.
            if (line.present[u] && line.values[u].Size() > r.index) {
                r.values[w][u] = line.values[u].At(r.index);
            }
        }
    }
    return r;
}

}  // namespace kvo
