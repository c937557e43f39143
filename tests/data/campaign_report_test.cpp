// The campaign summary against hand-computed cases: means, uncertainty, maximum, share above
// the reference, verdicts, the range of whole days, counts of 0, sensors without a counter.

#include "data/campaign_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "data/formulas.h"

namespace kvo {
namespace {

// A store of `n` sensors, one measurement an hour from 01/03/2026 00:00; sensor s's radon in
// Bq/m3 is bq[s-1][k] and its pulse rate (pulses/h) bq / c, with c = 2 for every sensor.
struct Campaign {
    MeasurementStore store;
    ParameterBlock block;
    Campaign(const std::vector<std::vector<double>>& bq, int periodMinutes = 60,
             std::vector<int> config = {}) {
        const int n = static_cast<int>(bq.size());
        const std::size_t m = bq[0].size();
        store.Configure(n);
        store.SetLengthForFill(m);
        const std::int64_t start = ToSeconds(DateTime{2026, 3, 1, 0, 0, 0});
        std::int64_t* t = store.MutableTimestamps();
        for (std::size_t k = 0; k < m; ++k)
            t[k] = start + static_cast<std::int64_t>(k) * periodMinutes * 60;
        for (int s = 1; s <= n; ++s) {
            double* b = store.MutableValues(channel::kRadonBq, s);
            double* r = store.MutableValues(channel::kRadonPulses, s);
            double* temp = store.MutableValues(channel::kTemperature, s);
            double* press = store.MutableValues(channel::kPressure, s);
            for (std::size_t k = 0; k < m; ++k) {
                b[k] = bq[static_cast<std::size_t>(s - 1)][k];
                r[k] = b[k] / 2;
                temp[k] = 10.0 + static_cast<double>(k % 5);
                press[k] = 1000.0 + static_cast<double>(k % 3);
            }
            store.SetSensorConfiguration(
                s, config.empty() ? 1 : config[static_cast<std::size_t>(s - 1)]);
            block.SetField(s, sensor_field::kRnC, "2");
        }
        store.SetCount(m);
        block.SetField(0, master_field::kPeriod, std::to_string(periodMinutes));
        block.SetField(0, master_field::kProbeNumber, "207");
        block.SetField(0, master_field::kComments, "Cave\tnord");
    }
};

TEST(CampaignReport, MeansUncertaintyMaximumAndVerdicts) {
    // Sensor 1 flat at 100; sensor 2 flat at 600; sensor 3 at 300 exactly, then one 302.
    Campaign c({std::vector<double>(48, 100), std::vector<double>(48, 600), [] {
                    std::vector<double> v(48, 300);
                    v[10] = 302;
                    v[20] = 302;  // the first maximum counts
                    return v;
                }()});
    const CampaignSummary r = SummarizeCampaign(c.store, c.block, ReportRequest{});
    EXPECT_EQ(r.probe, "207");
    EXPECT_EQ(r.comment, "Cave\nnord");
    EXPECT_EQ(r.measurements, 48u);
    EXPECT_EQ(r.periodMinutes, 60);
    EXPECT_EQ(r.from, ToSeconds(DateTime{2026, 3, 1, 0, 0, 0}));
    EXPECT_EQ(r.to, ToSeconds(DateTime{2026, 3, 2, 23, 0, 0}));
    ASSERT_EQ(r.sensors.size(), 3u);

    // Sensor 1: 50 pulses an hour, C = 48 x 50 = 2400; U = 2 x 2 x sqrt(2400) x 60 / (48 x 60).
    const SensorSummary& a = r.sensors[0];
    EXPECT_DOUBLE_EQ(a.mean, 100);
    EXPECT_DOUBLE_EQ(a.pulses, 2400);
    EXPECT_NEAR(a.uncertaintyK2, 4.0 * std::sqrt(2400.0) / 48.0, 1e-12);
    EXPECT_EQ(a.verdict, Verdict::Below);
    EXPECT_DOUBLE_EQ(a.aboveReference, 0);
    EXPECT_DOUBLE_EQ(a.temperatureMin, 10);
    EXPECT_DOUBLE_EQ(a.temperatureMax, 14);
    EXPECT_DOUBLE_EQ(a.pressureMax, 1002);

    EXPECT_EQ(r.sensors[1].verdict, Verdict::Above);
    EXPECT_DOUBLE_EQ(r.sensors[1].aboveReference, 1);

    // 300 is not above 300; the two 302 are; the mean is within U of the reference.
    const SensorSummary& x = r.sensors[2];
    EXPECT_DOUBLE_EQ(x.aboveReference, 2.0 / 48.0);
    EXPECT_DOUBLE_EQ(x.max, 302);
    EXPECT_EQ(x.maxAt, ToSeconds(DateTime{2026, 3, 1, 10, 0, 0}));
    EXPECT_EQ(x.verdict, Verdict::Undecided);

    // Daily means of the chart: two days of 24 measurements.
    ASSERT_EQ(r.days.size(), 2u);
    EXPECT_DOUBLE_EQ(r.days[0].means[1], 600);
    EXPECT_DOUBLE_EQ(r.days[0].means[2], 300 + 4.0 / 24.0);
    EXPECT_DOUBLE_EQ(r.days[1].means[2], 300);
}

TEST(CampaignReport, RangeOfWholeDays) {
    Campaign c({std::vector<double>(72, 50)});  // 1, 2 and 3 March, hourly
    ReportRequest q;
    q.fromDay = DateTime{2026, 3, 2, 0, 0, 0};
    q.toDay = DateTime{2026, 3, 2, 0, 0, 0};  // the whole of that day
    CampaignSummary r = SummarizeCampaign(c.store, c.block, q);
    EXPECT_EQ(r.measurements, 24u);
    EXPECT_EQ(r.from, ToSeconds(DateTime{2026, 3, 2, 0, 0, 0}));
    EXPECT_EQ(r.to, ToSeconds(DateTime{2026, 3, 2, 23, 0, 0}));

    q.fromDay = DateTime{2026, 4, 1, 0, 0, 0};
    q.toDay.reset();
    try {
        SummarizeCampaign(c.store, c.block, q);
        FAIL() << "a range without measurements";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("No measurement between 01/04/2026"),
                  std::string::npos);
    }
}

TEST(CampaignReport, CountsOfZeroAndSensorsWithoutACounter) {
    // Five sensors: sensor 2 counts nothing at all, sensor 4 has no radon counter, sensor 5
    // counts 0 three times.
    std::vector<std::vector<double>> bq(5, std::vector<double>(10, 200));
    bq[1].assign(10, 0);
    bq[4][3] = bq[4][4] = bq[4][5] = 0;
    Campaign c(bq, 60, {1, 1, 1, 0, 3});
    const CampaignSummary r = SummarizeCampaign(c.store, c.block, ReportRequest{});
    ASSERT_EQ(r.sensors.size(), 5u);
    EXPECT_DOUBLE_EQ(r.sensors[1].mean, 0);
    EXPECT_DOUBLE_EQ(r.sensors[1].uncertaintyK2, 0);
    EXPECT_EQ(r.sensors[1].zeroCounts, 10u);
    EXPECT_EQ(r.sensors[1].verdict, Verdict::NoData);  // a dead detector is no pass
    EXPECT_FALSE(r.sensors[3].radonCounter);
    EXPECT_EQ(r.sensors[4].zeroCounts, 3u);
    EXPECT_DOUBLE_EQ(r.sensors[4].mean, 140);
    // The chart has the four sensors with a counter.
    ASSERT_EQ(r.days.size(), 1u);
    EXPECT_EQ(r.days[0].means.size(), 4u);

    const std::string json = SummaryJson(r);
    EXPECT_NE(json.find("{\"sensor\": 4, \"radon_counter\": false, \"measurements\": 10, "
                        "\"temperature_min\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"verdict\": \"below\", \"zero_counts\": 3"), std::string::npos);
    EXPECT_NE(json.find("\"comment\": \"Cave\\nnord\""), std::string::npos);
    EXPECT_NE(SummaryText(r).find("Sensor 4: no radon counter"), std::string::npos);
}

// No verdict from no data: a sensor that counted nothing in the range (every count missing or
// 0) says "no data", never "below"; a sensor whose coefficient is not positive gets no verdict
// and names the field; a sensor that counted now and then is judged as usual.
TEST(CampaignReport, NoVerdictWithoutCountsOrWithoutACoefficient) {
    std::vector<double> some(24, 0);
    some[5] = 50;
    Campaign c({std::vector<double>(24, 0), some, std::vector<double>(24, 40)});
    c.block.SetField(3, sensor_field::kRnC, "-1.5");
    const CampaignSummary r = SummarizeCampaign(c.store, c.block, ReportRequest{});
    EXPECT_EQ(r.sensors[0].verdict, Verdict::NoData);
    EXPECT_EQ(r.sensors[1].verdict, Verdict::Below);
    EXPECT_EQ(r.sensors[2].verdict, Verdict::NoVerdict);
    EXPECT_EQ(r.sensors[2].coefficientNote, "RN_C_SENSOR3 is '-1.5', not a positive coefficient");
    const std::string text = SummaryText(r), json = SummaryJson(r);
    EXPECT_NE(text.find("Sensor 1: mean 0.0 +/- 0.0 Bq/m3"), std::string::npos) << text;
    EXPECT_NE(text.find("above the reference: no data"), std::string::npos) << text;
    EXPECT_NE(text.find("no verdict (RN_C_SENSOR3 is '-1.5', not a positive coefficient)"),
              std::string::npos)
        << text;
    EXPECT_NE(json.find("\"verdict\": \"no_data\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"verdict\": \"no_verdict\", \"verdict_note\": \"RN_C_SENSOR3"),
              std::string::npos)
        << json;
    EXPECT_EQ(json.find("\"verdict\": \"below\", \"zero_counts\": 24"), std::string::npos);
    // A coefficient that is no number is no verdict either, not a failed report.
    c.block.SetField(3, sensor_field::kRnC, "abc");
    EXPECT_EQ(SummarizeCampaign(c.store, c.block, ReportRequest{}).sensors[2].verdict,
              Verdict::NoVerdict);
}

TEST(CampaignReport, PeriodNotWholeMinutesAndAPulseRateWhenTheHourIsNotWhole) {
    // A 7-minute period: C recovered from the rate (pulses/h x 7 / 60).
    Campaign c({std::vector<double>(30, 120)}, 7);
    const CampaignSummary r = SummarizeCampaign(c.store, c.block, ReportRequest{});
    EXPECT_NEAR(r.sensors[0].pulses, 30 * 60.0 * 7 / 60, 1e-9);
    EXPECT_NEAR(r.sensors[0].uncertaintyK2, 2 * 2 * std::sqrt(210.0) * 60 / (30 * 7.0), 1e-9);

    c.block.SetField(0, master_field::kPeriod, "abc");
    EXPECT_THROW(SummarizeCampaign(c.store, c.block, ReportRequest{}), Error);
}

// The report works in windows of the store, in pieces side by side, over runs of consecutive
// measurements; what it gives is what one pass over the rows in file order gives (the plain
// way, below), to the bit: 20,000 measurements, a clock set back halfway (a range then takes
// two separate runs of the file), a day cut by windows, counts of 0, equal maxima.
TEST(CampaignReport, SameFiguresAsOnePassOverTheRows) {
    constexpr std::size_t kCount = 20000;
    std::vector<std::vector<double>> bq(3, std::vector<double>(kCount));
    unsigned x = 12345;
    auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
    for (auto& v : bq)
        for (double& b : v) b = static_cast<double>(next() % 900) * (next() % 11 == 0 ? 0 : 1);
    Campaign c(bq, 15);
    std::int64_t* t = c.store.MutableTimestamps();
    for (std::size_t k = kCount / 2; k < kCount; ++k) t[k] -= 90 * 86400;  // the clock set back
    for (int s = 1; s <= 3; ++s) {
        double* temp = c.store.MutableValues(channel::kTemperature, s);
        double* press = c.store.MutableValues(channel::kPressure, s);
        for (std::size_t k = 0; k < kCount; ++k) {
            temp[k] = static_cast<double>(next() % 4000) / 100.0 - 10.0;
            press[k] = 950.0 + static_cast<double>(next() % 1000) / 10.0;
        }
    }
    ReportRequest whole, range;
    range.fromDay = DateTime{2026, 3, 20, 0, 0, 0};
    range.toDay = DateTime{2026, 4, 30, 0, 0, 0};
    for (const ReportRequest& q : {whole, range}) {
        const CampaignSummary r = SummarizeCampaign(c.store, c.block, q);
        // The plain way.
        const auto stamps = c.store.Timestamps();
        const std::int64_t from = q.fromDay ? ToSeconds(*q.fromDay) : INT64_MIN;
        const std::int64_t to = q.toDay ? ToSeconds(*q.toDay) + 86400 : INT64_MAX;
        std::vector<std::size_t> rows;
        for (std::size_t k = 0; k < kCount; ++k)
            if (stamps[k] >= from && stamps[k] < to) rows.push_back(k);
        ASSERT_EQ(r.measurements, rows.size());
        const double m = static_cast<double>(rows.size());
        for (int s = 1; s <= 3; ++s) {
            SCOPED_TRACE("sensor " + std::to_string(s));
            const SensorSummary& got = r.sensors[static_cast<std::size_t>(s - 1)];
            const auto value = [&](int channel, std::size_t k) {
                return c.store.Value(channel, s, k);
            };
            double tMin = value(channel::kTemperature, rows[0]), tMax = tMin;
            double pMin = value(channel::kPressure, rows[0]), pMax = pMin;
            double sum = 0, pulses = 0, max = value(channel::kRadonBq, rows[0]);
            std::int64_t maxAt = stamps[rows[0]];
            std::size_t above = 0, zeros = 0;
            for (std::size_t k : rows) {
                tMin = std::min(tMin, value(channel::kTemperature, k));
                tMax = std::max(tMax, value(channel::kTemperature, k));
                pMin = std::min(pMin, value(channel::kPressure, k));
                pMax = std::max(pMax, value(channel::kPressure, k));
                const double v = value(channel::kRadonBq, k),
                             rate = value(channel::kRadonPulses, k);
                sum += v;
                if (v > max) {
                    max = v;
                    maxAt = stamps[k];
                }
                if (v > q.reference) ++above;
                pulses += rate * 15 / 60.0;
                if (v == 0 && rate == 0) ++zeros;
            }
            EXPECT_EQ(got.temperatureMin, tMin);
            EXPECT_EQ(got.temperatureMax, tMax);
            EXPECT_EQ(got.pressureMin, pMin);
            EXPECT_EQ(got.pressureMax, pMax);
            EXPECT_EQ(got.mean, sum / m);
            EXPECT_EQ(got.pulses, pulses);
            EXPECT_EQ(got.max, max);
            EXPECT_EQ(got.maxAt, maxAt);
            EXPECT_EQ(got.aboveReference, static_cast<double>(above) / m);
            EXPECT_EQ(got.zeroCounts, zeros);
            // The daily means: a day for each run of rows on one day, in file order.
            std::size_t d = 0;
            for (std::size_t j = 0; j < rows.size();) {
                const std::int64_t day = stamps[rows[j]] - stamps[rows[j]] % 86400;
                double daySum = 0;
                std::size_t n = 0;
                for (; j < rows.size() && stamps[rows[j]] - stamps[rows[j]] % 86400 == day;
                     ++j, ++n)
                    daySum += value(channel::kRadonBq, rows[j]);
                ASSERT_LT(d, r.days.size());
                EXPECT_EQ(r.days[d].day, day);
                EXPECT_EQ(r.days[d].means[static_cast<std::size_t>(s - 1)],
                          daySum / static_cast<double>(n));
                ++d;
            }
            EXPECT_EQ(d, r.days.size());
        }
    }
}

}  // namespace
}  // namespace kvo
