/*
 * Checks the calculations behind the charts without putting anything on a screen. Records are
 * filtered, grouped and smoothed into points; PointKeys and SeriesValues then give a series'
 * positions and values by index, ReduceForDrawing thins them to a few points per pixel column, and
 * LinePixels turns a line into rectangles. Tiles hold the extremes of fixed runs of records, so
 * that MinMax need not read a long stretch in full. The larger tests compare these shortcuts with
 * a plain loop over the data, and their random data has fixed seeds, so a failure repeats. Layout,
 * labels and saved settings are checked as well.
 */
#include "display/chart_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "common/date_time.h"
#include "common/errors.h"
#include "data/load_data_file.h"
#include "display/chart_windows.h"
#include "display/display_config.h"
#include "tests/support/data_files.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// Rising times 60 seconds apart, starting at 1000, so a range such as 0 to 10 holds no record.
std::vector<std::int64_t> Times(std::size_t n) {
    std::vector<std::int64_t> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = 1000 + static_cast<std::int64_t>(i) * 60;
    return t;
}

std::vector<double> Values(const std::vector<ChartPoint>& p) {
    std::vector<double> v;
    for (const auto& q : p) v.push_back(q.v);
    return v;
}

// The widest possible range: no point is left out because of its time.
constexpr std::int64_t kAll0 = INT64_MIN, kAll1 = INT64_MAX;

// Each row gives the group size n, the smoothing length l and whether the peak filter runs. In the
// second row 20 is above 3 x 5 = 15 and becomes 5. With l = 3, the second output of 1, 2, 6, 2, 1
// is (1 + 2 + 6) / 3 = 3. With n = 4, ten records make two groups and records 9 and 10 are
// dropped, while seven records make 1.75, rounded to two groups, the last being the mean of 5, 6
// and 7.
TEST(LinePoints, Table) {
    const struct {
        std::vector<double> x;
        int n, l;
        bool peak;
        std::vector<double> expected;
    } cases[] = {
        {{1, 2, 3}, 1, 1, false, {1, 2, 3}},
        {{5, 5, 20, 5, 5}, 1, 1, true, {5, 5, 5, 5, 5}},
        {{5, 5, 15, 5, 5}, 1, 1, true, {5, 5, 15, 5, 5}},    // not above 3 x 5
        {{20, 5, 5, 5, 20}, 1, 1, true, {20, 5, 5, 5, 20}},  // ends never filtered
        {{1, 2, 6, 2, 1}, 1, 3, false, {1, 3, 10.0 / 3, 3, 1}},
        {{1, 2, 6, 2, 1}, 1, 4, false, {}},                          // a = 2, b = 1: checked below
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 4, 1, false, {2.5, 6.5}},  // 10/4 = 2.5 -> 2 groups
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, 1, false, {2.5, 6.5}},      // 9/4 = 2.25 -> 2
        {{1, 2, 3, 4, 5, 6, 7}, 4, 1, false, {2.5, 6}},              // 7/4 rounds up: last of 3
        {{1, 2, 3}, 1, 10, false, {1, 2, 3}},                        // L beyond M: none smoothed
    };
    for (const auto& c : cases) {
        const auto t = Times(c.x.size());
        auto got = Values(LinePoints(c.x, t, c.n, c.l, c.peak, kAll0, kAll1));
        // This row's expected list is empty, so it has to be handled before the size comparison
        // below.
        if (c.l == 4) {
            // Recompute the expectation in full for L = 4 over 1, 2, 6, 2, 1.
            ASSERT_EQ(got.size(), 5u);
            EXPECT_DOUBLE_EQ(got[0], 1);
            EXPECT_DOUBLE_EQ(got[1], 2);
            // Output 3 averages records 1 to 4 (3 - 2 to 3 + 1) and output 4 records 2 to 5. The
            // first two outputs and the last have no complete window and keep their own value.
            EXPECT_DOUBLE_EQ(got[2], (1 + 2 + 6 + 2) / 4.0);
            EXPECT_DOUBLE_EQ(got[3], (2 + 6 + 2 + 1) / 4.0);
            EXPECT_DOUBLE_EQ(got[4], 1);  // output M
            continue;
        }
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << i;
    }
}

// Compares long windows with a direct sum over each one. The tolerance allows for additions made
// in another order.
TEST(LinePoints, LongSmoothingIsTheMeanOfItsWindow) {
    std::vector<double> x(200);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>((i * 37) % 101);
    const auto t = Times(x.size());
    for (int l : {16, 17, 20, 51}) {
        const auto got = Values(LinePoints(x, t, 1, l, false, kAll0, kAll1));
        // Records before and after the centre, with a + b + 1 = l. An odd length is symmetric (17
        // gives 8 and 8); an even one takes one more before than after (16 gives 8 and 7).
        const int a = l / 2, b = l % 2 ? a : a - 1;
        ASSERT_EQ(got.size(), x.size());
        for (std::size_t j = 1; j <= x.size(); ++j) {
            double expected = x[j - 1];
            // j counts from 1, and the mean applies only where the window fits: for l = 20 over
            // 200 records, outputs 11 to 191. The others keep the raw value.
            if (static_cast<int>(j) > a && static_cast<int>(j) <= static_cast<int>(x.size()) - b) {
                double sum = 0;
                for (std::size_t k = j - a; k <= j + b; ++k) sum += x[k - 1];
                expected = sum / l;
            }
            EXPECT_NEAR(got[j - 1], expected, 1e-9) << "L=" << l << " j=" << j;
        }
    }
}

TEST(LinePoints, TimesAndRange) {
    const std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8};
    const auto t = Times(8);
    auto p = LinePoints(x, t, 2, 1, false, kAll0, kAll1);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].t, t[2]);  // the group's first record
    // Grouping and smoothing run over the whole channel; the range only picks points.
    p = LinePoints(x, t, 1, 3, false, t[2], t[3]);
    ASSERT_EQ(p.size(), 2u);
    // The mean of records 2, 3 and 4, although record 2 lies before the range: cutting to the
    // range first would have left this point unsmoothed.
    EXPECT_DOUBLE_EQ(p[0].v, 3);
    EXPECT_TRUE(LinePoints(x, t, 1, 1, false, 0, 10).empty());
    EXPECT_TRUE(LinePoints({}, {}, 1, 1, false, kAll0, kAll1).empty());
    const auto steps = StepPoints(x, t, t[1], t[2]);
    // Both ends of the range are included, so t[1] to t[2] gives two points.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].v, 2);
}

TEST(ChartInteraction, ReadoutIndexZoomAndScroll) {
    // The same four points listed, and as the line charts hold them: every second record's
    // time from the third on (records 10 apart, keys offset by 1000).
    const std::vector<std::int64_t> records{-990, -985, -990, -985, -980, -975, -970, -965, -960};
    // The strided keys start at record 1 x 2 = 2, whose time -990 plus 1000 gives 10. Records 4, 6
    // and 8 give 20, 30 and 40, so both forms must answer alike.
    const PointKeys listed(std::vector<double>{10, 20, 30, 40}), strided(records, 2, 1, 4, 1000);
    for (const PointKeys* keys : {&listed, &strided}) {
        // The result is the left end of a segment, so with four points it stays within 0 to 2 and
        // the point after it exists. At 30 two keys lie below, which gives index 1; at 45 all four
        // do, and 3 is brought down to 2.
        EXPECT_EQ(ReadoutIndex(*keys, 45), 2u);  // right of the last point: next-to-last
        EXPECT_EQ(ReadoutIndex(*keys, 30), 1u);  // on a point: the one before
        EXPECT_EQ(ReadoutIndex(*keys, 25), 1u);
        EXPECT_EQ(ReadoutIndex(*keys, 10), 0u);  // on the first point
        EXPECT_EQ(ReadoutIndex(*keys, 5), 0u);   // before the first
    }
    // An empty series also gives 0, so the result alone does not prove that there is a point to
    // read.
    EXPECT_EQ(ReadoutIndex(PointKeys(), 5), 0u);

    // Zooming cuts only the end that goes too far: the span shrinks from 100 to 70 wide.
    const AxisSpan z = ClampZoom({50, 150}, 120);
    EXPECT_EQ(z.min, 50);
    EXPECT_EQ(z.max, 120);
    // Scrolling moves the whole span back inside the limits instead, so its width of 50 is kept at
    // either end.
    const AxisSpan s = ClampScroll({-30, 20}, 0, 100, 50);
    EXPECT_EQ(s.min, 0);
    EXPECT_EQ(s.max, 50);
    const AxisSpan e = ClampScroll({80, 130}, 0, 100, 50);
    EXPECT_EQ(e.min, 50);
    EXPECT_EQ(e.max, 100);
}

TEST(ChartLayout, WindowsOneAndThreeAndTheStrips) {
    ChartLayoutInput in;
    in.height = 600;
    in.headerHeight = 40;
    // Windows 0 to 2 share the free height, and 3 and 4 are the fixed strips at the bottom. With
    // window 1 hidden, two windows share the space.
    in.shown = {true, false, true, true, true};
    const ChartLayout l = LayoutCharts(in);
    const int top0 = 48;
    // Header 40 plus a margin of 8 gives 48. Less the bottom margin of 8 and 33 for each strip (32
    // and a gap of 1), 478 remain, so each window is 478 / 2 - 1 = 238 high and the second starts
    // at 48 + 239 = 287.
    const int free = 600 - top0 - 8 - 2 * 33;
    const int h = free / 2 - 1;
    EXPECT_EQ(l.top[0], top0);
    EXPECT_EQ(l.top[2], top0 + h + 1);  // directly under window 1
    EXPECT_EQ(l.height[2], h);
    EXPECT_EQ(l.top[4], 600 - 8 - 32);
    EXPECT_EQ(l.top[3], l.top[4] - 33);
    in.shown = {false, false, true, false, false};
    EXPECT_EQ(LayoutCharts(in).top[2], top0);
    // Hidden strips take no room: the single window gets 600 - 48 - 8 - 1 = 543.
    EXPECT_EQ(LayoutCharts(in).height[2], 600 - top0 - 8 - 1);
}

TEST(ChartLabels, PeriodAndChannelNames) {
    EXPECT_EQ(PeriodLabel("15", 1, true), "Period 15 mn (Sum=1)");
    // The accented letter is one Latin-1 byte, not UTF-8, so the text has to be converted wherever
    // UTF-8 is expected.
    EXPECT_EQ(PeriodLabel("240", 4, false), "P\xE9riode 240 mn (Somme=4)");
    EXPECT_EQ(ChannelByName("Radon (Bq/m3)"), 2);
    EXPECT_EQ(ChannelByName("Clock Error"), 21);
    // The comparison is case-sensitive, and 0 stands for a name that is not found.
    EXPECT_EQ(ChannelByName("radon (bq/m3)"), 0);
}

TEST(DisplayConfig, ConsistencyRuleNumbersAndStorage) {
    test::TempDir dir;
    MeasurementStore store;
    ParameterBlock block = test::SampleBlock(2);
    block.SetField(2, sensor_field::kConfigSensor, "1");  // sensor 2: radon only
    test::WriteFile(dir / "a.kvo",
                    test::DataFileText(block, {{test::MasterLine(1, 1, 26, 0, 0, 0),
                                                test::SensorLine(1, 5), test::SensorLine(2, 5)}}));
    ASSERT_EQ(LoadDataFile(dir / "a.kvo", true, store, block).result, LoadResult::Loaded);

    DisplayConfig c;
    c.windows[0] = true;
    c.positions[0] = 3;  // temperature
    // All five units are ticked: the sensors come first and the master is at index 4. What may
    // actually be shown depends on the channel and on the loaded file's configuration.
    c.remembered[0] = {true, true, true, true, true};
    c.CheckConfig(0, store);
    // Sensor 2 is set to radon only, so temperature leaves just sensor 1.
    EXPECT_EQ(c.enabled[0], (std::array<bool, 5>{true, false, false, false, false}));
    EXPECT_EQ(c.checked[0], (std::array<bool, 5>{true, false, false, false, false}));
    // The check above cleared the master's tick in checked but not in remembered. That is why the
    // master comes back now that the channel is one it measures.
    c.positions[0] = 7;  // battery voltage: the master only
    c.CheckConfig(0, store);
    EXPECT_EQ(c.enabled[0], (std::array<bool, 5>{false, false, false, false, true}));
    EXPECT_TRUE(c.Shown(0));
    c.remembered[0] = {};
    c.CheckConfig(0, store);
    EXPECT_FALSE(c.Shown(0));  // window checked, no unit: no chart

    // A number that is not offered drops to a lower one that is, 15 to 10 here, while zero or text
    // that is not a number becomes 1.
    EXPECT_EQ(NormalizeSmoothing("15"), "10");
    EXPECT_EQ(NormalizeSmoothing("abc"), "1");
    EXPECT_EQ(NormalizeSmoothing("0"), "1");
    EXPECT_EQ(NormalizeSummed("25"), "20");
    c.summed = "4";
    c.smoothing = {"9", "3", "1"};
    // Numbers too large for the given count are reduced, 4 to 3 and 9 to 6. The reduced sum is
    // also written back into the settings, so what they show matches what is applied.
    AppliedNumbers a = ApplyOkNumbers(c, 7);
    EXPECT_EQ(a.summed, 3);
    EXPECT_EQ(c.summed, "3");
    EXPECT_EQ(a.smoothing[0], 6);
    a = ApplyOkNumbers(c, 1);
    // A count of 1 leaves nothing to sum or smooth, so every number becomes 1.
    EXPECT_EQ(a.summed, 1);
    EXPECT_EQ(a.smoothing, (std::array<int, 3>{1, 1, 1}));

    c.colors[0] = 0x123456;
    // Set in checked but expected below in remembered: the ticks in force are what is saved, and
    // loading brings them back as the remembered choice.
    c.checked[1][2] = true;
    c.Save(dir / "kvo.ini");
    const DisplayConfig back = DisplayConfig::Load(dir / "kvo.ini");
    EXPECT_EQ(back.colors[0], 0x123456u);
    EXPECT_TRUE(back.remembered[1][2]);
    EXPECT_EQ(back.positions[0], 7);
    // A settings file that does not exist gives the default values instead of an error.
    EXPECT_EQ(DisplayConfig::Load(dir / "none.ini").colors[4], 16646401u);
}

TEST(DisplayConfig, RangeOfTheSelection) {
    test::TempDir dir;
    MeasurementStore store;
    ParameterBlock block = test::SampleBlock(1);
    test::WriteFile(dir / "a.kvo",
                    test::DataFileText(
                        block, {{test::MasterLine(1, 3, 26, 9, 30, 0), test::SensorLine(1, 5)},
                                {test::MasterLine(3, 3, 26, 18, 0, 0), test::SensorLine(1, 5)}}));
    ASSERT_EQ(LoadDataFile(dir / "a.kvo", true, store, block).result, LoadResult::Loaded);
    DisplayConfig c;
    c.allFrom = "01/03/2026";
    c.allTo = "03/03/2026";
    c.displayAll = false;
    c.selectionFrom = "01/03/2026";  // equal to All From: the first record's exact time
    c.selectionTo = "03/03/2026";
    TimeRange r = DisplayRange(c, store);
    // The selected days equal the first and last days of the file, so the records' own times,
    // 09:30 and 18:00, are used. Midnight of 03/03 as the end would cut off the last record.
    EXPECT_EQ(r.start, *store.FirstTimestamp());
    EXPECT_EQ(r.end, *store.LastTimestamp());
    c.selectionFrom = "02/03/2026";
    c.selectionTo = "02/03/2026";
    r = DisplayRange(c, store);
    // Any other day stands for its midnight, at the end of the range as well as at the start, so
    // the same day twice gives a range of zero length.
    EXPECT_EQ(r.start, ToSeconds(DateTime{2026, 3, 2, 0, 0, 0}));
    EXPECT_EQ(r.end, ToSeconds(DateTime{2026, 3, 2, 0, 0, 0}));
    // Invalid whichever of the first two numbers is taken as the month, so it must be refused
    // rather than rolled over into another date.
    c.selectionFrom = "2/30/2026";
    EXPECT_THROW(DisplayRange(c, store), ConversionError);
}

// What the charts draw of a long series: per pixel column its first, lowest, highest and last
// point, and the points just outside the view; the readout reads the series itself.
TEST(ReduceForDrawing, KeepsEveryColumnsExtremesAndTheEdges) {
    const std::size_t n = 10000;
    const auto t = Times(n);
    std::vector<double> x(n);
    std::mt19937 rng(3);
    for (auto& v : x) v = static_cast<double>(rng() % 1000);
    x[5000] = 5000;  // a spike the filter removes
    // Stride 1, first point 0 and offset 0: each record is a point whose key is its own time.
    const PointKeys keys(t, 1, 0, n, 0.0);
    for (const bool peak : {false, true}) {
        // Filters each value as it is read, while LineValues builds the whole list; with groups
        // and smoothing of 1 both must agree.
        const SeriesValues direct(x, 0, n, peak);
        const std::vector<double> reference = LineValues(x, n, 1, 1, peak);
        ASSERT_EQ(direct.Size(), reference.size());
        // Every seventh point keeps the loop short. It steps over the spike at 5000, which the
        // extremes below cover.
        for (std::size_t i = 0; i < n; i += 7) ASSERT_EQ(direct.At(i), reference[i]) << i;
        double lo = 0, hi = 0;
        direct.MinMax(0, n, lo, hi);
        EXPECT_EQ(lo, *std::min_element(reference.begin(), reference.end()));
        EXPECT_EQ(hi, *std::max_element(reference.begin(), reference.end()));

        // A view of the middle, 50 columns.
        const double k0 = static_cast<double>(t[2000]) + 30, k1 = static_cast<double>(t[7000]) + 30;
        std::vector<double> rk, rv;
        // The view begins and ends 30 seconds after a record, halfway between two, so it holds
        // records 2001 to 7000 and its outer neighbours are 2000 and 7001.
        ReduceForDrawing(keys, direct, k0, k1, 50, false, rk, rv);
        // At most four points for each of the 50 columns and one on each side: 202 for 5000
        // records.
        EXPECT_LE(rk.size(), 4u * 50 + 2);
        EXPECT_EQ(rk.front(), static_cast<double>(t[2000]));  // the point before the view
        EXPECT_EQ(rk.back(), static_cast<double>(t[7001]));   // and the one after it
        EXPECT_TRUE(std::is_sorted(rk.begin(), rk.end()));
        // Every column's extremes are there: the drawn range of values is the series' own.
        const auto [mn, mx] =
            std::minmax_element(reference.begin() + 2001, reference.begin() + 7001);
        // The first and last entries lie outside the view and are left out, which matches records
        // 2001 to 7000 of the reference.
        EXPECT_EQ(*std::min_element(rv.begin() + 1, rv.end() - 1), *mn);
        EXPECT_EQ(*std::max_element(rv.begin() + 1, rv.end() - 1), *mx);
        // The spike must survive the reduction when the filter is off and be gone when it is on.
        EXPECT_EQ(*std::max_element(rv.begin(), rv.end()) == 5000, !peak);

        // Zoomed in far enough, every point as it is.
        ReduceForDrawing(keys, direct, static_cast<double>(t[100]), static_cast<double>(t[120]), 50,
                         false, rk, rv);
        // Records 99 to 121, so entry i is record 99 + i.
        ASSERT_EQ(rk.size(), 23u);  // 21 in view and one on each side
        for (std::size_t i = 0; i < rk.size(); ++i) EXPECT_EQ(rv[i], reference[99 + i]);
    }
}

TEST(ReduceForDrawing, StepSeriesKeepTheirChangesAndListedKeysSearch) {
    std::vector<double> ks = {10, 20, 30, 40, 50}, vs = {0, 1, 0, 2, 2};
    const PointKeys keys(ks);
    const SeriesValues values(vs);
    std::vector<double> rk, rv;
    // Each point falls in a column of its own, so all five stay, the repeated last value included.
    ReduceForDrawing(keys, values, 0, 100, 10, true, rk, rv);
    EXPECT_EQ(rk, ks);
    EXPECT_EQ(rv, vs);
    // LowerBound finds the first key not below the value and UpperBound the first one above it.
    // Past the last key the answer is the number of keys.
    EXPECT_EQ(keys.LowerBound(20), 1u);
    EXPECT_EQ(keys.UpperBound(20), 2u);
    EXPECT_EQ(keys.LowerBound(99), 5u);
    // The vectors still hold five entries from the call above, so an empty series must clear them.
    ReduceForDrawing(PointKeys(), SeriesValues(), 0, 1, 10, false, rk, rv);
    EXPECT_TRUE(rk.empty());
}

TEST(LinePixels, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> xs, ys;
        // Rectangles are x, y, width and height, and their order counts. A line drawn from right
        // to left gives its columns from left to right, just like its mirror image.
        std::vector<PixelRect> expected;
    };
    // Columns 0 to 19 and rows 0 to 9 can be drawn. The flat line from 2.5 to 8.5 touches columns
    // 2 to 8, hence one rectangle 7 wide. The line from (18.5, 1) to (20.5, 9) crosses column 19
    // between y = 3 and y = 7, so it keeps five rows there although it ends outside.
    const PixelRect clip{0, 0, 20, 10};
    // In the case walked back into a column, the line leaves through the bottom of column 9 at row
    // 9 and later returns there at row 2. Joining the two into one rectangle would paint rows 3 to
    // 8, which the line never touches.
    const std::vector<Case> cases = {
        {"flat line: one run", {2.5, 8.5}, {5.3, 5.3}, {{2, 5, 7, 1}}},
        {"vertical: every row once", {3.2, 3.2}, {1, 6}, {{3, 1, 1, 6}}},
        {"45 degrees: one pixel a column",
         {0, 4},
         {0, 4},
         {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}}},
        {"a column's first, lowest, highest and last point, then the next column",
         {0.5, 0.5, 0.5, 0.5, 1.5},
         {4, 2, 7, 6, 3},
         {{0, 2, 1, 6}, {1, 3, 1, 2}}},
        {"a gap breaks the line", {1, 2, nan, 5, 6}, {1, 1, 1, 8, 8}, {{1, 1, 2, 1}, {5, 8, 2, 1}}},
        {"a gap inside one column leaves the rows between its sides",
         {5.1, 5.2, nan, 5.3, 5.4},
         {1, 2, 0, 8, 9},
         {{5, 1, 1, 2}, {5, 8, 1, 2}}},
        {"a segment walked back into a column the line left below the clip keeps its rows apart",
         {0.5, 30, 9.2},
         {0.5, 30, 2},
         {{0, 0, 1, 1},
          {1, 1, 1, 1},
          {2, 2, 1, 1},
          {3, 3, 1, 1},
          {4, 4, 1, 1},
          {5, 5, 1, 1},
          {6, 6, 1, 1},
          {7, 7, 1, 1},
          {8, 8, 1, 1},
          {9, 9, 1, 1},
          {9, 2, 1, 1},
          {10, 3, 1, 1},
          {11, 4, 1, 1},
          {12, 5, 1, 2},
          {13, 7, 1, 1},
          {14, 8, 1, 1},
          {15, 9, 1, 1}}},
        {"out through the right side: the last column keeps every row it crosses",
         {18.5, 20.5},
         {1, 9},
         {{18, 1, 1, 2}, {19, 3, 1, 5}}},
        {"clipped on every side", {-10, 30}, {5, 5}, {{0, 5, 20, 1}}},
        {"steep beyond the top and bottom", {5, 5.5}, {-100, 100}, {{5, 0, 1, 10}}},
        {"above the chart: nothing", {0, 19}, {-3, -3}, {}},
        {"drawn right to left",
         {4, 0},
         {4, 0},
         {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}, {4, 4, 1, 1}}},
        {"huge widths do not overflow", {-1e300, 1e300}, {5, 5}, {{0, 5, 20, 1}}},
        {"huge heights do not overflow", {3, 3}, {-1e300, 1e300}, {{3, 0, 1, 10}}},
        {"a single point draws nothing", {3}, {3}, {}},
    };
    // Shared by all cases, so LinePixels must drop what it held before; the last case expects
    // nothing after one that draws.
    std::vector<PixelRect> out;
    for (const Case& c : cases) {
        LinePixels(c.xs, c.ys, clip, out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i], c.expected[i])
                << c.what << " rect " << i << ": " << out[i].x << "," << out[i].y << " "
                << out[i].width << "x" << out[i].height;
        }
    }
}

// The column split walks the keys once; each start is what a search from the top would find,
// with runs of equal keys, gaps wider than a column, and ranges beyond the keys.
TEST(ReduceForDrawing, ColumnSplitFindsEachColumnsFirstPoint) {
    std::mt19937 rng(7);
    std::vector<double> listed;
    double k = 100;
    for (int i = 0; i < 3000; ++i) {
        // About one step in four is zero, which makes runs of equal keys, and every 500th may jump
        // by up to 4999. No step is negative, so the keys stay sorted as the searches need.
        k += rng() % 4 == 0 ? 0.0 : static_cast<double>(rng() % (i % 500 == 0 ? 5000 : 7));
        listed.push_back(k);
    }
    const PointKeys keys(listed);
    // The whole series; a range so wide that its first column holds every key; columns 1.5 wide,
    // many of them empty; a range past the last key; and one of zero width, where all columns
    // start at the same key.
    for (const auto& [k0, k1, columns] :
         std::vector<std::tuple<double, double, int>>{{listed.front(), listed.back(), 97},
                                                      {0, 1e9, 13},
                                                      {500, 2000, 1000},
                                                      {1e9, 2e9, 5},
                                                      {3000, 3000, 4}}) {
        const ColumnSplit split = SplitColumns(keys, k0, k1, columns);
        // One start more than there are columns: column c runs from starts[c] up to starts[c + 1],
        // and an empty column has the two equal.
        ASSERT_EQ(split.starts.size(), static_cast<std::size_t>(columns) + 1);
        const double width = (k1 - k0) / columns;
        for (int c = 0; c < columns; ++c) {
            ASSERT_EQ(split.starts[static_cast<std::size_t>(c)], keys.LowerBound(k0 + c * width))
                << k0 << " column " << c;
        }
        // The upper bound puts points exactly at k1 into the last column, and the maximum keeps
        // its end from falling before its start.
        EXPECT_EQ(split.starts.back(), std::max(split.starts[static_cast<std::size_t>(columns) - 1],
                                                keys.UpperBound(k1)));
    }
}

// Tiles against their definition: whole and partial tiles, the first and last record (never
// filtered), negative values (a dip counts as a peak under the filter's rule), spikes, and a
// value that is not a number (left out of a line's extremes; marks a step tile).
TEST(SeriesSummary, TilesAreTheExtremesOfTheirRecords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(11);
    {
        // Lengths just below, at and just above the tile edges at 32 and 64, besides a single
        // record and a longer series.
        for (const std::size_t n : {1u, 2u, 31u, 32u, 33u, 64u, 65u, 100u, 1000u}) {
            std::vector<double> x(n);
            // The cast to int comes before the subtraction because an unsigned result would wrap
            // below zero. Quarters are exact in a double, so the extremes can be compared with
            // EXPECT_EQ.
            for (auto& v : x) v = static_cast<double>(static_cast<int>(rng() % 2000) - 500) / 4;
            for (std::size_t i = 5; i < n; i += 23) x[i] = 9000;  // spikes
            if (n > 300) x[300] = nan;
            const std::size_t tiles = TileCount(n);
            std::vector<TileRange> plain(tiles), filtered(tiles), steps(tiles);
            // In two calls, as a loader summarises what it has read so far.
            SummariseLineTiles(x.data(), n, 0, tiles / 2, plain.data(), filtered.data());
            // The second call gets the whole array, not just its part: filtering the first record
            // of a tile needs the last record of the tile before.
            SummariseLineTiles(x.data(), n, tiles / 2, tiles, plain.data(), filtered.data());
            SummariseStepTiles(x.data(), n, 0, tiles, steps.data());
            for (std::size_t k = 0; k < tiles; ++k) {
                // Starting from the infinities lets the first number set both limits.
                double lo = INFINITY, hi = -INFINITY, flo = INFINITY, fhi = -INFINITY;
                bool gap = false;
                for (std::size_t r = k * kTileRecords; r < std::min(n, (k + 1) * kTileRecords);
                     ++r) {
                    gap = gap || std::isnan(x[r]);
                    // The neighbours may belong to the next or previous tile. The first and last
                    // record of the series lack one and stay as they are.
                    const double f =
                        r >= 1 && r + 1 < n ? PeakFiltered(x[r - 1], x[r], x[r + 1]) : x[r];
                    if (!std::isnan(x[r])) lo = std::min(lo, x[r]), hi = std::max(hi, x[r]);
                    if (!std::isnan(f)) flo = std::min(flo, f), fhi = std::max(fhi, f);
                }
                const std::string at = std::to_string(n) + " tile " + std::to_string(k);
                EXPECT_EQ(plain[k].lo, lo) << at;
                EXPECT_EQ(plain[k].hi, hi) << at;
                EXPECT_EQ(filtered[k].lo, flo) << at;
                EXPECT_EQ(filtered[k].hi, fhi) << at;
                // Both limits of a step tile become NaN, so that a gap inside it is not hidden
                // behind ordinary extremes.
                if (gap) {
                    EXPECT_TRUE(std::isnan(steps[k].lo) && std::isnan(steps[k].hi)) << at;
                } else {
                    EXPECT_TRUE(steps[k].lo == lo && steps[k].hi == hi) << at;
                }
            }
        }
    }
}

// A value that is not a number is left out of a stretch's extremes wherever it stands, the
// stretch's first point included; a stretch of nothing else has none. The same whether the
// values are kept, read from the records, or read from the tiles, filtered or not.
TEST(SeriesValues, ValuesThatAreNotNumbersAreLeftOutWhereverTheyStand) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x(200);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i % 7) + (i == 50 ? 100 : 0);
    x[0] = x[40] = nan;
    for (std::size_t i = 64; i < 128; ++i) x[i] = nan;  // two whole tiles
    std::vector<TileRange> plain(TileCount(x.size())), filtered(TileCount(x.size()));
    SummariseLineTiles(x.data(), x.size(), 0, plain.size(), plain.data(), filtered.data());
    struct Case {
        std::size_t from, to;
    };
    // Stretches that start on a NaN, hold nothing else, cover exactly the two empty tiles, lie
    // inside one of them, or reach one record beyond them on each side.
    for (const Case c : {Case{0, 200}, Case{0, 3}, Case{40, 60}, Case{40, 41}, Case{64, 128},
                         Case{70, 80}, Case{63, 129}}) {
        for (const bool peak : {false, true}) {
            double lo = INFINITY, hi = -INFINITY;
            for (std::size_t i = c.from; i < c.to; ++i) {
                const double v = i >= 1 && i + 1 < x.size() && peak
                                     ? PeakFiltered(x[i - 1], x[i], x[i + 1])
                                     : x[i];
                if (!std::isnan(v)) lo = std::min(lo, v), hi = std::max(hi, v);
            }
            std::vector<double> kept(x.size());
            // The filter is already applied to these values, so the series made from them below
            // needs no filter flag.
            for (std::size_t i = 0; i < x.size(); ++i)
                kept[i] = SeriesValues(x, 0, x.size(), peak).At(i);
            // The same values from a finished list, filtered while reading, and with tiles. The
            // tiles must match the flag: filtered ones with the filter, plain ones without.
            const SeriesValues series[] = {
                SeriesValues(kept), SeriesValues(x, 0, x.size(), peak),
                SeriesValues(x, 0, x.size(), peak, peak ? filtered : plain)};
            for (const SeriesValues& s : series) {
                double l = 0, h = 0;
                s.MinMax(c.from, c.to, l, h);
                const std::string at = "[" + std::to_string(c.from) + ", " + std::to_string(c.to) +
                                       ") peak " + std::to_string(peak);
                // The limits were never set, so the stretch holds no number and MinMax must answer
                // NaN for both.
                if (lo > hi) {
                    EXPECT_TRUE(std::isnan(l) && std::isnan(h)) << at << ": " << l << " " << h;
                } else {
                    EXPECT_EQ(l, lo) << at;
                    EXPECT_EQ(h, hi) << at;
                }
            }
        }
    }
}

// A chart reads a loaded file's sequence from the store where it draws (a point, its
// neighbours, a stretch at a time) instead of from a copy of the whole sequence: the same
// points and the same extremes as the copy gives, filtered or not, from any first record.
TEST(SeriesValues, ReadFromTheStoreAsFromACopyOfTheSequence) {
    const ParameterBlock block = test::SampleBlock(2);
    std::vector<std::vector<std::string>> blocks;
    std::mt19937 rng(11);
    for (int k = 0; k < 5000; ++k) {
        // One record a second: 5000 of them end at 01:23:19, so the day need not change.
        const int second = k % 60, minute = k / 60 % 60, hour = k / 3600;
        std::vector<std::string> lines = {test::MasterLine(1, 1, 26, hour, minute, second,
                                                           100 + static_cast<int>(rng() % 50),
                                                           static_cast<int>(rng() % 4096))};
        for (int u = 1; u <= 2; ++u) {
            // Now and then a peak, a missing line, a field that does not fit its column.
            const int count = k % 89 == 0 ? 9000 : static_cast<int>(rng() % 400);
            const int pluvio = k % 97 == 0 ? 70000 : static_cast<int>(rng() % 9);
            lines.push_back(
                k % 131 == u
                    ? ""
                    : test::SensorLine(u, count, pluvio, 30000 + static_cast<int>(rng() % 2000),
                                       static_cast<int>(rng() % 65536), 120,
                                       static_cast<int>(rng() % 100), k % 7 == 0 ? 2 : 0));
        }
        blocks.push_back(std::move(lines));
    }
    test::TempDir dir;
    test::WriteFile(dir / "a.kvo", test::DataFileText(block, blocks));
    MeasurementStore store;
    ParameterBlock loaded;
    ASSERT_EQ(LoadDataFile(dir / "a.kvo", true, store, loaded).result, LoadResult::Loaded);
    const std::size_t n = store.Count();
    // A missing sensor line must not remove its record, or all later indexes would shift.
    ASSERT_EQ(n, 5000u);
    for (const auto& [c, slot] :
         std::vector<std::pair<int, int>>{{channel::kRadonBq, 1},
                                          {channel::kPressure, 2},
                                          {channel::kTemperature, 1},
                                          {channel::kBattery, 1},
                                          {channel::kShocks, 2},
                                          {channel::kFirstStatusBit + 3, 1}}) {
        std::vector<double> x(n);
        // The copy is the reference, and the tiles below are computed from it over the whole
        // sequence, not from the series' first point.
        store.CopyValues(c, slot, 0, x);
        std::vector<TileRange> plain(TileCount(n)), filtered(TileCount(n));
        SummariseLineTiles(x.data(), n, 0, plain.size(), plain.data(), filtered.data());
        for (const bool peak : {false, true}) {
            // 45 lies inside the second tile, so points and tiles do not line up and the offset
            // has to be added before a tile is looked up.
            for (const std::size_t first : {0u, 1u, 45u}) {
                const std::string at = "channel " + std::to_string(c) + " slot " +
                                       std::to_string(slot) + " peak " + std::to_string(peak) +
                                       " first " + std::to_string(first);
                // The conditional picks one of two named vectors without copying it, so the span
                // stays valid while they live.
                const auto tiles = std::span<const TileRange>(peak ? filtered : plain);
                const SeriesValues copy(x, first, n - first, peak, tiles);
                const SeriesValues read(store, c, slot, first, n - first, peak, tiles);
                const SeriesValues readAll(store, c, slot, first, n - first, peak);
                ASSERT_EQ(read.Size(), copy.Size());
                for (std::size_t i = 0; i < copy.Size(); ++i)
                    ASSERT_EQ(read.At(i), copy.At(i)) << at << " point " << i;
                for (const auto& [from, to] :
                     std::vector<std::pair<std::size_t, std::size_t>>{{0, n - first},
                                                                      {0, 1},
                                                                      {1, 40},
                                                                      {30, 3000},
                                                                      {n - first - 3, n - first},
                                                                      {2047, 2050},
                                                                      {100, 4500}}) {
                    // With nearby set, a long stretch may be widened to whole tiles. Both series
                    // have the same tiles, so they must widen alike.
                    for (const bool nearby : {false, true}) {
                        double l0 = 0, h0 = 0, l1 = 0, h1 = 0, l2 = 0, h2 = 0;
                        copy.MinMax(from, to, l0, h0, nearby);
                        read.MinMax(from, to, l1, h1, nearby);
                        readAll.MinMax(from, to, l2, h2, nearby);
                        EXPECT_EQ(l1, l0) << at << " [" << from << ", " << to << ")";
                        EXPECT_EQ(h1, h0) << at << " [" << from << ", " << to << ")";
                        if (!nearby) {  // without tiles a stretch is never widened
                            EXPECT_EQ(l2, l0) << at << " [" << from << ", " << to << ")";
                            EXPECT_EQ(h2, h0) << at << " [" << from << ", " << to << ")";
                        }
                    }
                }
            }
        }
    }
}

// A chart reads the extremes of a stretch from the tiles and its ends from the records: the
// same answer as reading every record, for any stretch, filtered or not.
TEST(SeriesSummary, MinMaxWithTilesIsMinMaxOfTheRecords) {
    const std::size_t n = 5000;
    std::vector<double> x(n);
    std::mt19937 rng(5);
    for (auto& v : x) v = static_cast<double>(rng() % 1000) - 300;
    for (std::size_t i = 3; i < n; i += 97) x[i] = 20000;
    x[2500] = std::numeric_limits<double>::quiet_NaN();
    std::vector<TileRange> plain(TileCount(n)), filtered(TileCount(n));
    SummariseLineTiles(x.data(), n, 0, TileCount(n), plain.data(), filtered.data());
    for (const bool peak : {false, true}) {
        for (const std::size_t first : {0u, 1u, 40u}) {
            // Without tiles every record is read, which makes this the reference for the other
            // two.
            const SeriesValues read(x, first, n - first, peak);
            const SeriesValues tiled(x, first, n - first, peak, peak ? filtered : plain);
            std::vector<double> copy(n - first);
            for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = read.At(i);
            const SeriesValues kept(std::move(copy));  // computed values, with tiles of their own
            for (int trial = 0; trial < 300; ++trial) {
                // a is below the size, so the second modulus is at least 1, and b runs from a + 1
                // to the size: no stretch is empty or goes past the end.
                const std::size_t a = rng() % (n - first), b = a + 1 + rng() % (n - first - a);
                double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0, lo4 = 0, hi4 = 0;
                read.MinMax(a, b, lo1, hi1);
                tiled.MinMax(a, b, lo2, hi2);
                kept.MinMax(a, b, lo4, hi4);
                // NaN does not equal itself, so two NaN answers have to be accepted explicitly.
                ASSERT_TRUE((lo1 == lo4 || (std::isnan(lo1) && std::isnan(lo4))) &&
                            (hi1 == hi4 || (std::isnan(hi1) && std::isnan(hi4))))
                    << "kept, filter " << peak << " [" << a << ", " << b << ")";
                ASSERT_TRUE((lo1 == lo2 || (std::isnan(lo1) && std::isnan(lo2))) &&
                            (hi1 == hi2 || (std::isnan(hi1) && std::isnan(hi2))))
                    << "filter " << peak << " first " << first << " [" << a << ", " << b
                    << "): " << lo1 << " " << lo2 << " " << hi1 << " " << hi2;
                // A long stretch may take in the rest of the tiles it cuts, never more.
                double lo3 = 0, hi3 = 0, loWide = 0, hiWide = 0;
                tiled.MinMax(a, b, lo3, hi3, true);
                const std::size_t size = n - first;
                // One tile more on each side is the furthest the answer may reach. The test on a
                // keeps the unsigned subtraction from wrapping below zero.
                read.MinMax(a >= kTileRecords ? a - kTileRecords : 0,
                            std::min(size, b + kTileRecords), loWide, hiWide);
                // Below this length the flag must change nothing; the answer stays exact.
                if (b - a < SeriesValues::kNearbyPoints) {
                    ASSERT_TRUE(lo3 == lo2 && hi3 == hi2) << a << " " << b;
                } else if (!std::isnan(lo1)) {
                    // The widened answer lies between two bounds: it covers at least the exact
                    // extremes and at most those of the stretch with a tile added on each side.
                    ASSERT_TRUE((std::isnan(loWide) || (loWide <= lo3 && hi3 <= hiWide)) &&
                                lo3 <= lo1 && hi1 <= hi3)
                        << a << " " << b << " first " << first << " peak " << peak << ": " << loWide
                        << " " << lo3 << " " << lo1 << " " << hi1 << " " << hi3 << " " << hiWide;
                }
            }
        }
    }
}

TEST(ChartMath, AxisLabels) {
    // Rounding to three decimals comes before the grouping: 999.9996 becomes 1000 and then "1
    // 000", and 0.0004 becomes "0". Trailing zeros are dropped.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},
                 {1200, "1 200"},
                 {12.5, "12.5"},
                 {-0.001, "-0.001"},
                 {1234567.891, "1 234 567.891"},
                 {999.9996, "1 000"},
                 {0.0004, "0"},
                 {-1500.25, "-1 500.25"}};
    for (const auto& c : cases) EXPECT_EQ(AxisNumberText(c.value), c.text) << c.value;
    // 46023 days before this date is 30/12/1899, where the timestamps start. The product,
    // 3,976,387,200, does not fit in a 32-bit int, hence the LL.
    const double day = 86400, jan1 = ChartKey(46023LL * 86400);  // 01/01/2026
    // The calendar year counts, not the length: 300 days inside 2026 do not span years, but two
    // days around New Year do.
    EXPECT_FALSE(SpansYears(jan1, jan1 + 300 * day));
    EXPECT_TRUE(SpansYears(jan1 - day, jan1 + day));
    EXPECT_EQ(AxisTickCount(60), 2);
    EXPECT_EQ(AxisTickCount(200), 4);
    // The count does not grow in proportion to the size: 200 gives 4, but ten times as much gives
    // only 8.
    EXPECT_EQ(AxisTickCount(2000), 8);
}

}  // namespace
}  // namespace kvo
