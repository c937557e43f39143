#pragma once
// The summary of a measurement campaign that a radon tester hands to the client: per sensor
// with a radon counter, the mean radon concentration over a range of whole days, its counting
// uncertainty, the maximum, the share of time above a reference level and the verdict against
// it; for the master, the range, the number of measurements, the probe and its comment. Plain
// C++ over the measurement store; texts and JSON for the command-line tool.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "data/measurement_store.h"
#include "params/parameter_block.h"

namespace kvo {

inline constexpr double kDefaultReferenceLevel = 300.0;  // Bq/m3

struct ReportRequest {
    std::optional<DateTime> fromDay;  // from 00:00 of this day (unset: the first measurement)
    std::optional<DateTime> toDay;    // to the end of this day (unset: the last measurement)
    double reference = kDefaultReferenceLevel;
};

// NoData: every count in the range missing or 0 (a dead detector is no pass); NoVerdict: the
// radon coefficient is not a positive number, so neither the mean nor its uncertainty means
// anything (`coefficientNote` says which field holds what).
enum class Verdict { Below, Above, Undecided, NoData, NoVerdict };

struct SensorSummary {
    int sensor = 0;
    bool radonCounter = false;  // bit 0 of CONFIG_SENSOR
    std::size_t measurements = 0;
    // Radon (Bq/m3) over the range: mean, maximum and its first timestamp, the share of
    // measurements strictly above the reference level.
    double mean = 0, max = 0;
    std::int64_t maxAt = 0;
    double aboveReference = 0;
    // 2 x c x sqrt(C) x 60 / (M x p): the counting statistics of the mean, k = 2.
    double uncertaintyK2 = 0;
    double pulses = 0;  // C, the pulses counted
    Verdict verdict = Verdict::Undecided;
    // NoVerdict: "RN_C_SENSOR2 is '-1.5', not a positive coefficient".
    std::string coefficientNote;
    // Measurements with 0 in both radon channels: a count of 0 or a count the probe marked
    // missing (the store cannot tell them apart); they stay in the mean.
    std::size_t zeroCounts = 0;
    // Temperature (deg C) and pressure (mBar) ranges; every sensor has them.
    double temperatureMin = 0, temperatureMax = 0;
    double pressureMin = 0, pressureMax = 0;
};

struct DailyMeans {
    std::int64_t day = 0;       // 00:00 of the day, seconds
    std::vector<double> means;  // per sensor of CampaignSummary::sensors (radon counter only)
};

struct CampaignSummary {
    std::string probe;              // #PROBE (Windows-1252)
    std::string comment;            // COMMENTS, TABs as line breaks (Windows-1252)
    std::int64_t from = 0, to = 0;  // the first and last measurement in the range
    std::int64_t rangeFrom = 0,
                 rangeTo = 0;  // what was asked: 00:00 of the first day, end of the last
    std::size_t measurements = 0;
    int periodMinutes = 0;
    double reference = kDefaultReferenceLevel;
    std::vector<SensorSummary> sensors;  // sensors 1..N in order
    std::vector<DailyMeans> days;        // the daily means of the sensors with a counter
};

// Throws Error for a range without any measurement ("No measurement between ... and ...") or
// a period that is no positive whole number of minutes. A sensor whose RN_C_SENSOR is no
// positive number gets NoVerdict; one that counted nothing (every count missing or 0), NoData.
CampaignSummary SummarizeCampaign(const MeasurementStore& store, const ParameterBlock& block,
                                  const ReportRequest& request);

// "below", "above", "undecided", "no_data", "no_verdict".
const char* VerdictWord(Verdict v);
// "below the reference level", "above the reference level", "cannot decide", "no data",
// "no verdict".
const char* VerdictText(Verdict v);

// The summary as text (UTF-8, LF) and as JSON (UTF-8, numbers with full double precision).
std::string SummaryText(const CampaignSummary& summary);
std::string SummaryJson(const CampaignSummary& summary);

// The reference level kept in "kvo.ini" (section REPORT, key Reference); the default when
// missing or not a positive number.
double LoadReportReference(const std::filesystem::path& ini);
// The same for the tool: an entry that is there and is no level in (0, 1000000] is an error
// naming the file and the key, not the default.
inline constexpr double kMaxReferenceLevel = 1e6;
bool IsReferenceLevel(std::string_view text, double& level);
double CheckedReportReference(const std::filesystem::path& ini);
void SaveReportReference(const std::filesystem::path& ini, double reference);

}  // namespace kvo
