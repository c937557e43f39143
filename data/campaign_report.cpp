#include "data/campaign_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <vector>

#include "common/cp1252_table.h"
#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/parts.h"
#include "data/formulas.h"
#include "params/field_checks.h"

namespace kvo {

namespace {

constexpr std::int64_t kDay = 86400;

std::string Stamp(std::int64_t t) {
    return FormatDateTime(FromSeconds(t), DateTimeFormat::DateTimeMinutes);
}

std::string JsonString(std::string_view utf8) {
    std::string s = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    s += buf;
                } else {
                    s += static_cast<char>(c);
                }
        }
    }
    return s + "\"";
}

std::string JsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A sequence's values at ascending measurement numbers, read from the store a window at a time
// (every number is read at most twice, however the numbers are spread).
class RowValues {
  public:
    RowValues(const MeasurementStore& store, int channelNumber, int slot)
        : store_(&store), channel_(channelNumber), slot_(slot) {}
    double operator[](std::size_t k) {
        if (k < from_ || k >= from_ + size_) {
            from_ = k;
            size_ = std::min(window_.size(), store_->Count() - k);
            store_->CopyValues(channel_, slot_, k, std::span<double>(window_).first(size_));
        }
        return window_[k - from_];
    }

  private:
    const MeasurementStore* store_;
    int channel_, slot_;
    std::vector<double> window_ = std::vector<double>(4096);
    std::size_t from_ = 0, size_ = 0;
};

}  // namespace

const char* VerdictWord(Verdict v) {
    switch (v) {
        case Verdict::Below:
            return "below";
        case Verdict::Above:
            return "above";
        case Verdict::NoData:
            return "no_data";
        case Verdict::NoVerdict:
            return "no_verdict";
        default:
            return "undecided";
    }
}

const char* VerdictText(Verdict v) {
    switch (v) {
        case Verdict::Below:
            return "below the reference level";
        case Verdict::Above:
            return "above the reference level";
        case Verdict::NoData:
            return "no data";
        case Verdict::NoVerdict:
            return "no verdict";
        default:
            return "cannot decide";
    }
}

CampaignSummary SummarizeCampaign(const MeasurementStore& store, const ParameterBlock& block,
                                  const ReportRequest& request) {
    CampaignSummary r;
    r.reference = request.reference;
    r.probe = block.Field(0, master_field::kProbeNumber);
    r.comment = block.Field(0, master_field::kComments);
    std::replace(r.comment.begin(), r.comment.end(), '\t', '\n');

    const auto stamps = store.Timestamps();
    r.rangeFrom = request.fromDay
                      ? ToSeconds(DateTime{request.fromDay->year, request.fromDay->month,
                                           request.fromDay->day, 0, 0, 0})
                      : std::numeric_limits<std::int64_t>::min();
    const std::int64_t endExclusive =
        request.toDay ? ToSeconds(DateTime{request.toDay->year, request.toDay->month,
                                           request.toDay->day, 0, 0, 0}) +
                            kDay
                      : std::numeric_limits<std::int64_t>::max();
    r.rangeTo =
        endExclusive == std::numeric_limits<std::int64_t>::max() ? endExclusive : endExclusive - 1;

    // The measurements in the range, in file order.
    std::vector<std::size_t> rows;
    rows.reserve(stamps.size());
    for (std::size_t k = 0; k < stamps.size(); ++k)
        if (stamps[k] >= r.rangeFrom && stamps[k] < endExclusive) rows.push_back(k);
    if (rows.empty()) {
        const std::string from =
            request.fromDay ? FormatDateTime(*request.fromDay, DateTimeFormat::Date) : "the start";
        const std::string to =
            request.toDay ? FormatDateTime(*request.toDay, DateTimeFormat::Date) : "the end";
        throw Error("No measurement between " + from + " and " + to + " in the file");
    }
    r.measurements = rows.size();
    r.from = stamps[rows.front()];
    r.to = stamps[rows.back()];
    for (std::size_t k : rows) {
        r.from = std::min(r.from, stamps[k]);
        r.to = std::max(r.to, stamps[k]);
    }
    if (!request.fromDay) r.rangeFrom = r.from;
    if (!request.toDay) r.rangeTo = r.to;

    std::int64_t period = 0;
    if (!TryParseInteger(block.Field(0, master_field::kPeriod), period) || period <= 0)
        throw Error("The period of the file (PERIOD \"" + block.Field(0, master_field::kPeriod) +
                    "\") is no whole number of minutes");
    r.periodMinutes = static_cast<int>(period);
    const double p = static_cast<double>(period);
    const double m = static_cast<double>(rows.size());

    // The days of the rows, for the daily means.
    std::vector<std::int64_t> days;
    std::vector<std::size_t> dayOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int64_t t = stamps[rows[i]];
        const std::int64_t d = t - ((t % kDay) + kDay) % kDay;
        if (days.empty() || d != days.back()) days.push_back(d);
        dayOf[i] = days.size() - 1;
    }

    // Each sensor on its own (side by side): its ranges, its radon figures and its daily sums,
    // each sum in file order as one pass over the rows would add it.
    const auto sensors = static_cast<std::size_t>(std::max(0, store.SensorCount()));
    r.sensors.resize(sensors);
    std::vector<std::vector<double>> daySums(sensors);
    RunParts(sensors, [&](std::size_t i, const PartStop&) {
        const int s = static_cast<int>(i) + 1;
        SensorSummary& x = r.sensors[i];
        x.sensor = s;
        x.measurements = rows.size();
        x.radonCounter = (store.SensorConfiguration(s) & 1) != 0;
        RowValues temperature(store, channel::kTemperature, s);
        RowValues pressure(store, channel::kPressure, s);
        if (store.Holds(channel::kTemperature, s)) {
            x.temperatureMin = x.temperatureMax = temperature[rows.front()];
            x.pressureMin = x.pressureMax = pressure[rows.front()];
            for (std::size_t k : rows) {
                x.temperatureMin = std::min(x.temperatureMin, temperature[k]);
                x.temperatureMax = std::max(x.temperatureMax, temperature[k]);
                x.pressureMin = std::min(x.pressureMin, pressure[k]);
                x.pressureMax = std::max(x.pressureMax, pressure[k]);
            }
        }
        if (!x.radonCounter) return;
        double c = 0;
        const std::string& cText = block.Field(s, sensor_field::kRnC);
        const bool coefficient = TryParseDecimal(cText, c) && std::isfinite(c) && c > 0;
        if (!coefficient) {
            x.coefficientNote = "RN_C_SENSOR" + std::to_string(s) + " is " + QuotedValue(cText) +
                                ", not a positive coefficient";
        }
        RowValues bq(store, channel::kRadonBq, s);
        RowValues rate(store, channel::kRadonPulses, s);
        std::vector<double>& sums = daySums[i];
        sums.assign(days.size(), 0.0);
        double sum = 0;
        std::size_t above = 0;
        x.max = bq[rows.front()];
        x.maxAt = stamps[rows.front()];
        for (std::size_t j = 0; j < rows.size(); ++j) {
            const std::size_t k = rows[j];
            const double v = bq[k];
            sum += v;
            sums[dayOf[j]] += v;
            if (v > x.max) {
                x.max = v;
                x.maxAt = stamps[k];
            }
            if (v > request.reference) ++above;
            x.pulses += rate[k] * p / 60.0;
            if (v == 0 && rate[k] == 0) ++x.zeroCounts;
        }
        x.mean = sum / m;
        x.aboveReference = static_cast<double>(above) / m;
        x.uncertaintyK2 = 2.0 * c * std::sqrt(std::max(0.0, x.pulses)) * 60.0 / (m * p);
        if (!coefficient) {
            x.verdict = Verdict::NoVerdict;
        } else if (x.zeroCounts == rows.size()) {
            x.verdict = Verdict::NoData;  // nothing counted: no verdict from no data
        } else if (x.mean + x.uncertaintyK2 < request.reference)
            x.verdict = Verdict::Below;
        else if (x.mean - x.uncertaintyK2 > request.reference)
            x.verdict = Verdict::Above;
        else
            x.verdict = Verdict::Undecided;
    });

    // Daily means of the sensors with a counter, for the report's chart.
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < sensors; ++i)
        if (r.sensors[i].radonCounter) counted.push_back(i);
    if (!counted.empty()) {
        std::vector<std::size_t> perDay(days.size(), 0);
        for (std::size_t d : dayOf) ++perDay[d];
        for (std::size_t d = 0; d < days.size(); ++d) {
            DailyMeans means;
            means.day = days[d];
            for (std::size_t i : counted)
                means.means.push_back(daySums[i][d] / static_cast<double>(perDay[d]));
            r.days.push_back(std::move(means));
        }
    }
    return r;
}

std::string SummaryText(const CampaignSummary& r) {
    std::string t;
    t += "Probe " + Cp1252ToUtf8(r.probe) + "\n";
    if (!r.comment.empty()) t += Cp1252ToUtf8(r.comment) + "\n";
    t += "From " + Stamp(r.from) + " to " + Stamp(r.to) + ": " + std::to_string(r.measurements) +
         " measurements every " + std::to_string(r.periodMinutes) + " min\n";
    t += "Reference level " + FormatGeneral(r.reference) + " Bq/m3\n\n";
    for (const SensorSummary& s : r.sensors) {
        t += "Sensor " + std::to_string(s.sensor) + ": ";
        if (!s.radonCounter) {
            t += "no radon counter";
        } else {
            t += "mean " + Fixed(s.mean, 1) + " +/- " + Fixed(s.uncertaintyK2, 1) +
                 " Bq/m3 (k=2), max " + Fixed(s.max, 1) + " at " + Stamp(s.maxAt) + ", " +
                 Fixed(s.aboveReference * 100, 1) +
                 " % above the reference: " + VerdictText(s.verdict);
            if (!s.coefficientNote.empty()) t += " (" + Cp1252ToUtf8(s.coefficientNote) + ")";
            if (s.zeroCounts > 0)
                t += "; " + std::to_string(s.zeroCounts) + " measurements with a count of 0";
        }
        t += "\n  temperature " + Fixed(s.temperatureMin, 1) + " to " + Fixed(s.temperatureMax, 1) +
             " deg C, pressure " + Fixed(s.pressureMin, 1) + " to " + Fixed(s.pressureMax, 1) +
             " mBar\n";
    }
    t += "\nThe uncertainty covers the counting statistics only.\n";
    return t;
}

std::string SummaryJson(const CampaignSummary& r) {
    std::string j = "{\"probe\": " + JsonString(Cp1252ToUtf8(r.probe)) +
                    ", \"comment\": " + JsonString(Cp1252ToUtf8(r.comment)) +
                    ", \"from\": " + JsonString(Stamp(r.from)) +
                    ", \"to\": " + JsonString(Stamp(r.to)) +
                    ", \"measurements\": " + std::to_string(r.measurements) +
                    ", \"period_minutes\": " + std::to_string(r.periodMinutes) +
                    ", \"reference\": " + JsonNumber(r.reference) + ", \"sensors\": [";
    bool first = true;
    for (const SensorSummary& s : r.sensors) {
        if (!first) j += ", ";
        first = false;
        j += "{\"sensor\": " + std::to_string(s.sensor) +
             ", \"radon_counter\": " + (s.radonCounter ? "true" : "false") +
             ", \"measurements\": " + std::to_string(s.measurements);
        if (s.radonCounter) {
            j += ", \"mean\": " + JsonNumber(s.mean) + ", \"max\": " + JsonNumber(s.max) +
                 ", \"max_at\": " + JsonString(Stamp(s.maxAt)) +
                 ", \"above_reference\": " + JsonNumber(s.aboveReference) +
                 ", \"uncertainty_k2\": " + JsonNumber(s.uncertaintyK2) +
                 ", \"verdict\": " + JsonString(VerdictWord(s.verdict)) +
                 (s.coefficientNote.empty()
                      ? std::string()
                      : ", \"verdict_note\": " + JsonString(Cp1252ToUtf8(s.coefficientNote))) +
                 ", \"zero_counts\": " + std::to_string(s.zeroCounts);
        }
        j += ", \"temperature_min\": " + JsonNumber(s.temperatureMin) +
             ", \"temperature_max\": " + JsonNumber(s.temperatureMax) +
             ", \"pressure_min\": " + JsonNumber(s.pressureMin) +
             ", \"pressure_max\": " + JsonNumber(s.pressureMax) + "}";
    }
    return j + "]}\n";
}

bool IsReferenceLevel(std::string_view text, double& level) {
    return TryParseDecimal(text, level) && level > 0 && level <= kMaxReferenceLevel;
}

double LoadReportReference(const std::filesystem::path& ini) {
    double v = 0;
    if (IsReferenceLevel(IniDocument::Load(ini).ReadString("REPORT", "Reference", ""), v)) return v;
    return kDefaultReferenceLevel;
}

double CheckedReportReference(const std::filesystem::path& ini) {
    const IniDocument doc = IniDocument::Load(ini);
    if (!doc.HasEntry("REPORT", "Reference")) return kDefaultReferenceLevel;
    const std::string text = doc.ReadString("REPORT", "Reference", "");
    double v = 0;
    if (!IsReferenceLevel(text, v)) {
        throw Error(ini.string() + ": [REPORT] Reference " + QuotedValue(text) +
                    " is not a level in Bq/m3 above 0 and up to 1000000");
    }
    return v;
}

void SaveReportReference(const std::filesystem::path& ini, double reference) {
    IniDocument doc = IniDocument::LoadForUpdate(ini);
    doc.WriteString("REPORT", "Reference", FormatGeneral(reference));
    doc.Save(ini);
}

}  // namespace kvo
