#include "display/series_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/date_time.h"
#include "display/chart_windows.h"
#include "display/scale_limits.h"
#include "display/store_summaries.h"

namespace kvo {
namespace {

constexpr std::size_t kRecords = 200;

// Two sensors, a measurement a minute; radon with a spike every 17 records, so that the peak
// filter has work; `back`: record 100 dated before record 99.
struct Fixture {
    MeasurementStore store;
    StoreSummaries summaries{store};

    explicit Fixture(bool back = false) {
        store.Configure(2);
        store.SetLengthForFill(kRecords);
        std::int64_t* t = store.MutableTimestamps();
        for (std::size_t k = 0; k < kRecords; ++k) {
            t[k] = 3'000'000'000 + static_cast<std::int64_t>(k) * 60 - (back && k == 100 ? 600 : 0);
        }
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= 2; ++s) {
                double* v = store.MutableValues(c, s);
                if (v == nullptr) continue;
                for (std::size_t k = 0; k < kRecords; ++k) {
                    v[k] = 10.0 * s + static_cast<double>(k * 7 % 13) + (k % 17 == 5 ? 100 : 0);
                }
            }
        }
        store.SetCount(kRecords);
        store.SetFirstTimestamp(t[0]);
        store.SetLastTimestamp(t[kRecords - 1]);
        summaries.Start();
    }
    std::int64_t Time(std::size_t k) const { return store.Timestamp(k); }
};

// Line window 0 on radon with both sensors.
DisplayConfig RadonConfig() {
    DisplayConfig c;
    c.windows[0] = true;
    c.positions[0] = 0;
    c.checked[0][0] = c.checked[0][1] = true;
    return c;
}

// The builder's line series are LinePoints' points (the grouping, filter and smoothing rule
// tested on its own), whether read from the records in place or computed in parts, in the
// order of time.
TEST(SeriesBuilder, LineSeriesAreTheLinePointsOfTheRange) {
    const struct {
        int summed, smoothing;
        bool peak, back;
        std::size_t from, to;  // records whose times bound the range
    } cases[] = {
        {1, 1, false, false, 0, kRecords - 1},  // read in place
        {1, 1, true, false, 50, 120},           // in place, filtered, a part of the file
        {4, 1, true, false, 0, kRecords - 1},   // computed
        {1, 3, false, false, 10, 150},          // smoothed with values outside the range
        {3, 4, true, true, 0, kRecords - 1},    // times going back: listed in time order
        {1, 1, true, true, 20, 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.summed << " L " << c.smoothing << " peak "
                                        << c.peak << " back " << c.back << " from " << c.from);
        Fixture f(c.back);
        DisplayConfig config = RadonConfig();
        config.peakFilter = c.peak;
        AppliedNumbers numbers;
        numbers.summed = c.summed;
        numbers.smoothing = {c.smoothing, 1, 1};
        const TimeRange range{f.Time(c.from), f.Time(c.to)};
        const ChartSeries s = BuildChartSeries(f.store, f.summaries, config, numbers, range);
        for (int u = 0; u < 2; ++u) {
            std::vector<ChartPoint> expected =
                LinePoints(f.store.Values(1, u + 1), f.store.Timestamps(), c.summed, c.smoothing,
                           c.peak, range.start, range.end);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const ChartPoint& a, const ChartPoint& b) { return a.t < b.t; });
            const SeriesValues& values = s.lines[0].values[static_cast<std::size_t>(u)];
            ASSERT_TRUE(s.lines[0].present[static_cast<std::size_t>(u)]);
            ASSERT_EQ(s.lineKeys.Size(), expected.size());
            ASSERT_EQ(values.Size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(s.lineKeys.Key(i), ChartKey(expected[i].t)) << i;
                EXPECT_DOUBLE_EQ(values.At(i), expected[i].v) << i;
            }
        }
        EXPECT_FALSE(s.lines[0].present[2]);  // checked nowhere
        EXPECT_FALSE(s.lines[1].present[0]);  // window not shown
    }
}

TEST(SeriesBuilder, OnlyCheckedUnitsWithTheChannelHaveSeries) {
    Fixture f;
    DisplayConfig config = RadonConfig();
    config.checked[0] = {false, true, true, false, false};  // sensor 3 has no records
    const ChartSeries s =
        BuildChartSeries(f.store, f.summaries, config, {}, {f.Time(0), f.Time(9)});
    EXPECT_EQ(s.lines[0].present, (std::array<bool, kUnitBoxes>{false, true, false, false, false}));
    EXPECT_EQ(s.generation, f.store.Generation());
}

TEST(SeriesBuilder, ARangeWithoutRecordsLeavesEverySeriesEmpty) {
    Fixture f;
    DisplayConfig config = RadonConfig();
    config.windows[4] = true;
    const ChartSeries s = BuildChartSeries(f.store, f.summaries, config, {}, {0, 10});
    EXPECT_EQ(s.lineKeys.Size(), 0u);
    EXPECT_EQ(s.lines[0].values[0].Size(), 0u);
    EXPECT_EQ(s.steps[1].keys[0].Size(), 0u);
    EXPECT_FALSE(ReadCursor(s, 0, ChartKey(f.Time(5))).has_value());
}

// Every series of a view's window comes back, absent ones empty; a view of a few points gets
// them and their neighbour on each side.
TEST(SeriesBuilder, ReduceForChartsGivesEachViewItsSeries) {
    Fixture f;
    DisplayConfig config = RadonConfig();
    config.windows[4] = true;
    const ChartSeries s =
        BuildChartSeries(f.store, f.summaries, config, {}, {f.Time(0), f.Time(kRecords - 1)});
    const std::vector<ChartView> views = {
        {0, ChartKey(f.Time(50)), ChartKey(f.Time(60)), 800},
        {4, ChartKey(f.Time(0)), ChartKey(f.Time(kRecords - 1)), 800},
    };
    const std::vector<DrawnSeries> drawn = ReduceForCharts(s, views);
    ASSERT_EQ(drawn.size(), 6u);  // five units of window 0, the master's strip
    for (int u = 0; u < kUnitBoxes; ++u) {
        const DrawnSeries& d = drawn[static_cast<std::size_t>(u)];
        EXPECT_EQ(d.window, 0);
        EXPECT_EQ(d.series, u);
        if (u >= 2) {
            EXPECT_TRUE(d.keys.empty());
            continue;
        }
        ASSERT_EQ(d.keys.size(), 13u);  // points 49..61
        EXPECT_EQ(d.keys.front(), ChartKey(f.Time(49)));
        EXPECT_EQ(d.keys.back(), ChartKey(f.Time(61)));
        EXPECT_EQ(d.values[1], s.lines[0].values[static_cast<std::size_t>(u)].At(50));
    }
    EXPECT_EQ(drawn[5].window, 4);
    EXPECT_EQ(drawn[5].keys.size(), kRecords);
}

// The readout reads one point of every line window through the one index rule; a unit
// without a series reads nothing.
TEST(SeriesBuilder, CursorReadout) {
    Fixture f;
    DisplayConfig config = RadonConfig();
    config.windows[2] = true;
    config.checked[2][1] = true;
    AppliedNumbers numbers;
    numbers.smoothing = {1, 1, 3};
    const ChartSeries s =
        BuildChartSeries(f.store, f.summaries, config, numbers, {f.Time(0), f.Time(kRecords - 1)});
    const struct {
        double at;
        std::size_t index;
    } cases[] = {
        {ChartKey(f.Time(3)), 2},                             // on a point: the one before
        {ChartKey(f.Time(3)) + 1, 3},                         // between: the one before
        {ChartKey(f.Time(kRecords - 1)) + 30, kRecords - 2},  // beyond the last
        {ChartKey(f.Time(0)) - 30, 0},                        // before the first
    };
    for (const auto& c : cases) {
        const auto r = ReadCursor(s, 0, c.at);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->index, c.index);
        EXPECT_EQ(r->key, ChartKey(f.Time(c.index)));
        EXPECT_EQ(r->values[0][0], s.lines[0].values[0].At(c.index));
        EXPECT_EQ(r->values[2][1], s.lines[2].values[1].At(c.index));  // smoothed
        EXPECT_FALSE(r->values[0][4].has_value());                     // master not checked
        EXPECT_FALSE(r->values[1][0].has_value());                     // window not shown
    }
    EXPECT_FALSE(ReadCursor(s, 1, ChartKey(f.Time(3))).has_value());  // no series there
}

TEST(ScaleLimits, TimesAndNumbersAsTyped) {
    const double noon = ChartKey(ToSeconds(DateTime{2026, 3, 1, 12, 30, 15}));
    const struct {
        const char* text;
        std::optional<double> key;
    } times[] = {
        {"01/03/2026 12:30:15", noon},         {"31/02/2026 12:30:15", std::nullopt},
        {"01/03/2026 24:00:00", std::nullopt}, {"01/03/2026 12:30", std::nullopt},
        {"01/03/2026 12:3x:15", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : times) EXPECT_EQ(ParseScaleTime(c.text), c.key) << c.text;
    EXPECT_EQ(ParseScaleValue("-12.50"), -12.5);
    EXPECT_FALSE(ParseScaleValue("1,5").has_value());

    ScaleTexts texts{"0.00", "abc", "01/03/2026 12:30:15", "bad"};
    EXPECT_EQ(ParseScale(texts).badText, "abc");  // the first in the window's order
    texts.valueMax = "100";
    EXPECT_EQ(ParseScale(texts).badText, "bad");
    texts.timeMax = "02/03/2026 00:00:00";
    const ParsedScale parsed = ParseScale(texts);
    ASSERT_TRUE(parsed.limits.has_value());
    EXPECT_EQ(parsed.limits->value.max, 100);
    EXPECT_EQ(parsed.limits->time.min, noon);
}

TEST(ScaleLimits, CheckedStepByStep) {
    const struct {
        ScaleLimits limits;
        bool valueOk, timeOk;
        AxisSpan time;
    } cases[] = {
        {{{0, 100}, {20, 80}}, true, true, {20, 80}},
        {{{10, 10}, {20, 80}}, false, false, {0, 0}},       // nothing changes
        {{{0, 100}, {-50, 150}}, true, true, {0, 100}},     // clamped to the range
        {{{0, 100}, {150, 200}}, true, false, {150, 100}},  // the value axis alone
    };
    for (const auto& c : cases) {
        const ScaleCheck check = CheckScale(c.limits, 0, 100);
        EXPECT_EQ(check.valueOk, c.valueOk);
        EXPECT_EQ(check.timeOk, c.timeOk);
        EXPECT_EQ(check.time.min, c.time.min);
        EXPECT_EQ(check.time.max, c.time.max);
    }
}

}  // namespace
}  // namespace kvo
