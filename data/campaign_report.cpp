/*
 * Condenses a range of stored measurements into per-sensor radon, temperature and pressure figures
 * with a verdict, and renders them as text or JSON. SummarizeCampaign first picks the rows in the
 * range and groups them by day, then computes the sensors in parallel parts that write to separate
 * slots, and finally merges those slots and forms the daily means. SummaryText and SummaryJson
 * only format the finished summary. The last functions read and write the reference level in the
 * settings file; one loader falls back to the default on a bad entry, the other throws.
 */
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

// Seconds in a day; the timestamps are whole seconds, so day limits are plain integer arithmetic.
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

// JSON has no NaN or infinity, so these become null. 17 significant digits are enough to read the
// same double back.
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

// The measurements of the report, in file order, as runs of consecutive measurement numbers
// (one run when the report covers the whole file): row j is the j-th of them.
struct Rows {
    struct Run {
        std::size_t first, end;  // measurements [first, end)
        std::size_t row;         // the row of `first`
    };
    std::vector<Run> runs;
    std::size_t size = 0;
    void Add(std::size_t k) {
        // A measurement that does not follow the last one opens an empty run, which the next line
        // extends. Adding 5, 6 and 9 gives [5, 7) at row 0 and [9, 10) at row 2, with size 3.
        // Measurements must be added in rising order.
        if (runs.empty() || runs.back().end != k) runs.push_back({k, k, size});
        ++runs.back().end;
        ++size;
    }
    // Needs at least one row; SummarizeCampaign throws on an empty range before anything calls
    // this.
    std::size_t Front() const { return runs.front().first; }
    // fn(first measurement, count, first row) for the runs of rows [from, to), in order.
    template <class Fn>
    void ForRuns(std::size_t from, std::size_t to, Fn&& fn) const {
        // Finds the first run starting after `from`, then steps back to the run that holds it. The
        // step is valid because the first run starts at row 0, so there must be at least one run.
        // With the runs [5, 7) and [9, 10), ForRuns(1, 3) calls fn(6, 1, 1) and then fn(9, 1, 2).
        auto it = std::upper_bound(runs.begin(), runs.end(), from,
                                   [](std::size_t j, const Run& r) { return j < r.row; });
        for (--it; it != runs.end() && it->row < to; ++it) {
            const std::size_t a = std::max(from, it->row);
            const std::size_t b = std::min(to, it->row + (it->end - it->first));
            if (a < b) fn(it->first + (a - it->row), b - a, a);
        }
    }
};

// A window of measurements the store is read by at a time.
constexpr std::size_t kWindow = 2048;

// A sensor's radon figures over the rows, added in file order as one pass over the rows adds
// them, and the sums of each day's run of rows (rows [dayStart[d], dayStart[d + 1])).
struct RadonFigures {
    double sum = 0, pulses = 0, max = 0;
    std::int64_t maxAt = 0;
    std::size_t above = 0, zeroCounts = 0;
};

// Reads the radon values window by window and splits each window at the day limits. `dayStart`
// holds one entry more than there are days, the last being the number of rows; `daySums` is
// resized to the number of days. `rows` must not be empty.
RadonFigures AddRadon(const MeasurementStore& store, int sensor, const Rows& rows,
                      const TimeColumn& stamps, const std::vector<std::size_t>& dayStart,
                      double period, double reference, std::vector<double>& daySums) {
    // Each thread keeps its own buffers, so sensors computed side by side do not overwrite each
    // other's window and the memory is reused between calls.
    thread_local std::vector<double> rates(kWindow), bqs(kWindow);
    daySums.assign(dayStart.size() - 1, 0.0);
    double sum = 0, pulses = 0, daySum = 0;
    std::size_t above = 0, zeroCounts = 0, day = 0, j = 0;
    // Starts from the first row rather than 0. Together with the strict comparison below, this
    // keeps the earliest timestamp when the maximum occurs more than once.
    double max = store.Value(channel::kRadonBq, sensor, rows.Front());
    std::int64_t maxAt = stamps[rows.Front()];
    for (const Rows::Run& run : rows.runs) {
        for (std::size_t k0 = run.first; k0 < run.end; k0 += kWindow) {
            const std::size_t n = std::min(kWindow, run.end - k0);
            store.CopyRadon(sensor, k0, {rates.data(), n}, {bqs.data(), n});
            const double* rate = rates.data();
            const double* bq = bqs.data();
            for (std::size_t i = 0; i < n;) {
                // `j` counts rows across all windows and runs, so a day may continue from one
                // window into the next. The sum is stored only when a row of the following day
                // arrives, which leaves the last day to be stored after the loops.
                if (j == dayStart[day + 1]) {
                    daySums[day++] = daySum;
                    daySum = 0;
                }
                // The rows of the window on one day.
                const std::size_t end = std::min(n, i + (dayStart[day + 1] - j));
                // Advances by the whole stretch at once, before the inner loop; from here to the
                // end of that loop `j` is already the row after the stretch.
                j += end - i;
                for (; i < end; ++i) {
                    const double v = bq[i];
                    sum += v;
                    daySum += v;
                    if (v > max) {
                        max = v;
                        maxAt = stamps[k0 + i];
                    }
                    if (v > reference) ++above;
                    // Turns the hourly rate into the pulses of one period: a rate of 12 over 10
                    // minutes adds 2.
                    pulses += rate[i] * period / 60.0;
                    if (v == 0 && rate[i] == 0) ++zeroCounts;
                }
            }
        }
    }
    // No later row triggers the store for the last day, so it is done here.
    daySums[day] = daySum;
    return {sum, pulses, max, maxAt, above, zeroCounts};
}

// The temperature and pressure ranges of a sensor over some rows.
struct Ranges {
    MeasurementStore::Extremes temperature, pressure;
};

// `a` widened by `b`: what std::min and std::max over a's values and then b's give.
void Widen(MeasurementStore::Extremes& a, const MeasurementStore::Extremes& b) {
    a.lo = std::min(a.lo, b.lo);
    a.hi = std::max(a.hi, b.hi);
}

}  // namespace

// Fixed keywords for the JSON output, where programs compare them; VerdictText has the wording for
// people. The default branch covers Undecided.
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

// The steps depend on each other: the row selection guarantees at least one row, which the
// divisions, Front and the piece count rely on, and the day limits must be complete before the
// radon parts start.
CampaignSummary SummarizeCampaign(const MeasurementStore& store, const ParameterBlock& block,
                                  const ReportRequest& request) {
    CampaignSummary r;
    r.reference = request.reference;
    r.probe = block.Field(0, master_field::kProbeNumber);
    r.comment = block.Field(0, master_field::kComments);
    std::replace(r.comment.begin(), r.comment.end(), '\t', '\n');

    const auto stamps = store.Timestamps();
    // Only year, month and day of the request count; a time of day in it is dropped. An open start
    // becomes the lowest possible value, so the same comparison works with and without a limit.
    r.rangeFrom = request.fromDay
                      ? ToSeconds(DateTime{request.fromDay->year, request.fromDay->month,
                                           request.fromDay->day, 0, 0, 0})
                      : std::numeric_limits<std::int64_t>::min();
    // The range is half-open: a last day of 10 March ends before 11 March 00:00, which includes
    // 23:59:59 on the 10th.
    const std::int64_t endExclusive =
        request.toDay ? ToSeconds(DateTime{request.toDay->year, request.toDay->month,
                                           request.toDay->day, 0, 0, 0}) +
                            kDay
                      : std::numeric_limits<std::int64_t>::max();
    // The reported end is the last second inside the range. The open-end marker is kept as it is,
    // and replaced further down by the last measurement's time.
    r.rangeTo =
        endExclusive == std::numeric_limits<std::int64_t>::max() ? endExclusive : endExclusive - 1;

    // The measurements in the range, in file order.
    Rows rows;
    r.from = std::numeric_limits<std::int64_t>::max();
    r.to = std::numeric_limits<std::int64_t>::min();
    // Tests every timestamp instead of searching for the limits, so the stamps need not be in
    // rising order; a gap in the selection just starts another run. For the same reason the first
    // and last time are found by minimum and maximum.
    for (std::size_t k = 0; k < stamps.size(); ++k) {
        if (stamps[k] >= r.rangeFrom && stamps[k] < endExclusive) {
            rows.Add(k);
            r.from = std::min(r.from, stamps[k]);
            r.to = std::max(r.to, stamps[k]);
        }
    }
    if (rows.size == 0) {
        const std::string from =
            request.fromDay ? FormatDateTime(*request.fromDay, DateTimeFormat::Date) : "the start";
        const std::string to =
            request.toDay ? FormatDateTime(*request.toDay, DateTimeFormat::Date) : "the end";
        throw Error("No measurement between " + from + " and " + to + " in the file");
    }
    r.measurements = rows.size;
    // Must wait until the selection is done, because the loop above still compares with the open
    // limit.
    if (!request.fromDay) r.rangeFrom = r.from;
    if (!request.toDay) r.rangeTo = r.to;

    std::int64_t period = 0;
    // The period divides the uncertainty and scales the pulses, so zero, negative or unreadable
    // values stop the report here.
    if (!TryParseInteger(block.Field(0, master_field::kPeriod), period) || period <= 0)
        throw Error("The period of the file (PERIOD \"" + block.Field(0, master_field::kPeriod) +
                    "\") is no whole number of minutes");
    r.periodMinutes = static_cast<int>(period);
    const double p = static_cast<double>(period);
    const double m = static_cast<double>(rows.size);

    // The days of the rows, for the daily means: a day for each run of rows on one day, the
    // run of day d being rows [dayStart[d], dayStart[d + 1]).
    std::vector<std::int64_t> days;
    std::vector<std::size_t> dayStart;
    rows.ForRuns(0, rows.size, [&](std::size_t first, std::size_t n, std::size_t row) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::int64_t t = stamps[first + i];
            // A stamp belongs to the current day if it lies less than 24 hours after its midnight.
            // One that jumps back before that midnight opens a new entry, so a date can occur
            // twice.
            if (!days.empty() && t >= days.back() && t - days.back() < kDay) continue;
            // Rounds down to midnight. The double remainder keeps the offset positive for times
            // before the epoch: t = -1 gives offset 86399 and day -86400.
            days.push_back(t - ((t % kDay) + kDay) % kDay);
            dayStart.push_back(row + i);
        }
    });
    // The closing limit makes dayStart[d + 1] valid for the last day too.
    dayStart.push_back(rows.size);

    // Each sensor on its own: its radon figures and daily sums, each sum in file order as one
    // pass over the rows adds it (a part per sensor with a counter, started first); and its
    // temperature and pressure ranges, in pieces of the rows side by side (the lowest and
    // highest value are the same whatever the order; the earliest is kept among equals).
    const auto sensors = static_cast<std::size_t>(std::max(0, store.SensorCount()));
    r.sensors.resize(sensors);
    std::vector<std::size_t> counters;  // sensors (0-based) with a radon counter
    for (std::size_t i = 0; i < sensors; ++i) {
        SensorSummary& x = r.sensors[i];
        x.sensor = static_cast<int>(i) + 1;
        x.measurements = rows.size;
        // Bit 0 of the configuration marks a radon counter; the other bits are ignored here.
        x.radonCounter = (store.SensorConfiguration(x.sensor) & 1) != 0;
        if (x.radonCounter) counters.push_back(i);
    }
    // One piece per started window, at most 8: 5000 rows give (5000 + 2047) / 2048 = 3. At least
    // one row means at least one piece.
    const std::size_t pieces = std::min<std::size_t>(8, (rows.size + kWindow - 1) / kWindow);
    std::vector<Ranges> ranges(sensors * pieces);
    std::vector<std::vector<double>> daySums(sensors);
    // The first parts are the sensors with a counter, the rest are sensor and piece pairs. Each
    // part writes only its own element of `r.sensors`, `daySums` or `ranges`, all sized
    // beforehand, so no lock is needed. With 2 counters and 3 pieces, part 6 is the second
    // sensor's middle piece.
    RunParts(counters.size() + sensors * pieces, [&](std::size_t part, const PartStop&) {
        if (part >= counters.size()) {
            const std::size_t i = (part - counters.size()) / pieces;
            const std::size_t piece = (part - counters.size()) % pieces;
            const int s = static_cast<int>(i) + 1;
            // The slot stays at zero here; the merge below skips the sensor by the same test.
            if (!store.Holds(channel::kTemperature, s)) return;
            // Every piece starts from the values of the first row. That row is in the range, so it
            // cannot distort the merged result, whereas a start at 0 could.
            const double t0 = store.Value(channel::kTemperature, s, rows.Front());
            const double p0 = store.Value(channel::kPressure, s, rows.Front());
            Ranges g{{t0, t0}, {p0, p0}};
            // Neighbouring pieces share their limit, so no row is lost or read twice: 5000 rows in
            // 3 pieces split at 0, 1666, 3333 and 5000.
            rows.ForRuns(rows.size * piece / pieces, rows.size * (piece + 1) / pieces,
                         [&](std::size_t first, std::size_t n, std::size_t) {
                             Widen(g.temperature,
                                   store.ExtremesOf(channel::kTemperature, s, first, n));
                             Widen(g.pressure, store.ExtremesOf(channel::kPressure, s, first, n));
                         });
            ranges[part - counters.size()] = g;
            return;
        }
        const std::size_t i = counters[part];
        SensorSummary& x = r.sensors[i];
        const int s = x.sensor;
        double c = 0;
        const std::string& cText = block.Field(s, sensor_field::kRnC);
        const bool coefficient = TryParseDecimal(cText, c) && std::isfinite(c) && c > 0;
        // A bad coefficient only adds the note and decides the verdict; the figures from the store
        // are still filled in.
        if (!coefficient) {
            x.coefficientNote = "RN_C_SENSOR" + std::to_string(s) + " is " + QuotedValue(cText) +
                                ", not a positive coefficient";
        }
        const RadonFigures f =
            AddRadon(store, s, rows, stamps, dayStart, p, request.reference, daySums[i]);
        x.max = f.max;
        x.maxAt = f.maxAt;
        x.pulses = f.pulses;
        x.zeroCounts = f.zeroCounts;
        x.mean = f.sum / m;
        x.aboveReference = static_cast<double>(f.above) / m;
        // With c = 10, 400 pulses and 20 measurements of 60 minutes this is 2 x 10 x 20 x 60 /
        // 1200 = 20 Bq/m3. The lower limit of 0 keeps a negative pulse sum from giving NaN.
        x.uncertaintyK2 = 2.0 * c * std::sqrt(std::max(0.0, x.pulses)) * 60.0 / (m * p);
        // The order matters: with no pulses the mean and uncertainty are both 0 and would come out
        // as Below. For the rest, the whole interval must clear the reference. At 300 with an
        // uncertainty of 20, a mean of 270 is Below, 330 is Above and 285 is Undecided; touching
        // the reference exactly is Undecided too.
        if (!coefficient) {
            x.verdict = Verdict::NoVerdict;
        } else if (x.zeroCounts == rows.size) {
            x.verdict = Verdict::NoData;  // nothing counted: no verdict from no data
        } else if (x.mean + x.uncertaintyK2 < request.reference)
            x.verdict = Verdict::Below;
        else if (x.mean - x.uncertaintyK2 > request.reference)
            x.verdict = Verdict::Above;
        else
            x.verdict = Verdict::Undecided;
    });
    for (std::size_t i = 0; i < sensors; ++i) {
        if (!store.Holds(channel::kTemperature, static_cast<int>(i) + 1)) continue;
        // Starts from piece 0 and widens in piece order, so the result does not depend on which
        // part finished first.
        Ranges all = ranges[i * pieces];
        for (std::size_t piece = 1; piece < pieces; ++piece) {
            Widen(all.temperature, ranges[i * pieces + piece].temperature);
            Widen(all.pressure, ranges[i * pieces + piece].pressure);
        }
        SensorSummary& x = r.sensors[i];
        x.temperatureMin = all.temperature.lo;
        x.temperatureMax = all.temperature.hi;
        x.pressureMin = all.pressure.lo;
        x.pressureMax = all.pressure.hi;
    }

    // Daily means of the sensors with a counter, for the report's chart.
    if (!counters.empty()) {
        // The means follow the order of `counters`, not the sensor numbers: with counters on
        // sensors 1 and 3, the second mean is that of sensor 3. Each day has at least one row, so
        // the divisor is never 0.
        for (std::size_t d = 0; d < days.size(); ++d) {
            DailyMeans means;
            means.day = days[d];
            for (std::size_t i : counters)
                means.means.push_back(daySums[i][d] /
                                      static_cast<double>(dayStart[d + 1] - dayStart[d]));
            r.days.push_back(std::move(means));
        }
    }
    return r;
}

// Probe, comment and note are converted from Windows-1252, since the result is UTF-8. The daily
// means are not part of this text.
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
            // The share is stored as a fraction and shown as a percentage: 0.125 prints as 12.5 %.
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

// Numbers keep full precision here, unlike the rounded text. The daily means are left out of this
// form too.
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
        // The radon keys are absent for a sensor without a counter, so readers must check
        // "radon_counter" first; "verdict_note" appears only when there is a note.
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

// NaN fails the first comparison and infinity the second. Use `level` only when the result is
// true.
bool IsReferenceLevel(std::string_view text, double& level) {
    return TryParseDecimal(text, level) && level > 0 && level <= kMaxReferenceLevel;
}

// Never complains about a bad entry: anything that is no valid level gives the default.
double LoadReportReference(const std::filesystem::path& ini) {
    double v = 0;
    if (IsReferenceLevel(IniDocument::Load(ini).ReadString("REPORT", "Reference", ""), v)) return v;
    return kDefaultReferenceLevel;
}

double CheckedReportReference(const std::filesystem::path& ini) {
    const IniDocument doc = IniDocument::Load(ini);
    // Separates a missing entry, which means the default, from one that is present but wrong,
    // which throws below.
    if (!doc.HasEntry("REPORT", "Reference")) return kDefaultReferenceLevel;
    const std::string text = doc.ReadString("REPORT", "Reference", "");
    double v = 0;
    if (!IsReferenceLevel(text, v)) {
        throw Error(ini.string() + ": [REPORT] Reference " + QuotedValue(text) +
                    " is not a level in Bq/m3 above 0 and up to 1000000");
    }
    return v;
}

// Writes the level without checking it; callers must pass one that IsReferenceLevel accepts, or
// the loaders will not take it back.
void SaveReportReference(const std::filesystem::path& ini, double reference) {
    IniDocument doc = IniDocument::LoadForUpdate(ini);
    doc.WriteString("REPORT", "Reference", FormatGeneral(reference));
    doc.Save(ini);
}

}  // namespace kvo
