#include "data/conversion_export.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>

#include "common/cp1252_table.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/parts.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "common/text_fields.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/load_data_file.h"
#include "data/unit_line.h"
#include "data/xlsx_export.h"

namespace kvo {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Integer at `p` (room for 21 bytes); returns the end.
char* PutInt(char* p, std::int64_t v) {
    return std::to_chars(p, p + 21, v).ptr;
}

// TAB and the integer, for each of `values`.
char* PutInts(char* p, std::initializer_list<std::int64_t> values) {
    for (const std::int64_t v : values) {
        *p++ = '\t';
        p = PutInt(p, v);
    }
    return p;
}

constexpr std::size_t kMaxDateText = 20;

char* PutDate(char* p, std::int64_t seconds, DateTimeFormat format) {
    return WriteDateTime(p, FromSeconds(seconds), format);
}

// "dd/mm/yyyy hh:nn" of successive timestamps: the date is formatted once a day.
class MinuteTimes {
  public:
    char* Put(char* p, std::int64_t seconds) {
        std::int64_t day = seconds / 86400, rest = seconds % 86400;
        if (rest < 0) {
            rest += 86400;
            --day;
        }
        if (day != day_) {
            day_ = day;
            char text[kMaxDateTimeText];
            WriteDateTime(text, FromSeconds(seconds), DateTimeFormat::Date);
            std::memcpy(date_, text, sizeof date_);
        }
        std::memcpy(p, date_, sizeof date_);
        p += sizeof date_;
        *p++ = ' ';
        const int hour = static_cast<int>(rest / 3600), minute = static_cast<int>(rest / 60 % 60);
        *p++ = static_cast<char>('0' + hour / 10);
        *p++ = static_cast<char>('0' + hour % 10);
        *p++ = ':';
        *p++ = static_cast<char>('0' + minute / 10);
        *p++ = static_cast<char>('0' + minute % 10);
        return p;
    }

  private:
    std::int64_t day_ = INT64_MIN;
    char date_[10] = {};  // dd/mm/yyyy
};

void WriteLabelledHeader(BufferedOutput& out, const ParameterBlock& block, int n,
                         const FieldLabels& labels) {
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            out.Append(labels.Of(u, i));
            out.Line(block.Field(u, i));
        }
    }
}

}  // namespace

namespace {

// The next line holding `mark`; an Error naming the file when there is none.
std::string LineWith(LineReader& in, std::string_view mark, const std::filesystem::path& source) {
    std::string_view line;
    while (in.Next(line)) {
        if (LineContains(line, mark)) return std::string(line);
    }
    throw Error(Message(KVO_TR_NOOP("kvo::Messages", "File %1 has no %2 line"),
                        {source.string(), std::string(mark)}));
}

void WriteRawHeading(BufferedOutput& out, int n) {
    out.Append("#Meas\tDate/Hour\tBattery\tMaster Status\tReset\tFTP Error\t");
    static const char* const kWords[] = {"Radon Counter", "Pluviometer", "Temperature",  "Pressure",
                                         "Supply",        "Humidity",    "Sensor Status"};
    for (int s = 1; s <= n; ++s) {
        for (const char* w : kWords) {
            out.Append(w);
            out.Append(" #");
            out.Append(std::to_string(s));
            out.Append('\t');
        }
    }
    out.Append(kCrLf);
}

// One unit line's values as the raw export shows them; throws ConversionError naming the file
// and the line (`in` stands just after it, which began at byte `start`).
char* PutRawUnit(char* p, int unit, std::string_view line, const LineReader& in,
                 std::uint64_t start) {
    auto fail = [&](const char* what) {
        // Counted only here: the line number costs nothing while all goes well.
        const std::uint64_t number = CountLineFeeds(in.Path(), 0, start, in.Identity()) + 1;
        throw ConversionError(
            Message(KVO_TR_NOOP("kvo::Messages", "File %1 line %2: %3%4"),
                    {in.Path().string(), number, Message(what), QuotedLine(line)}));
    };
    std::int64_t v[16];
    if (!ParseUnitLinePadded(line, v))
        fail(KVO_TR_NOOP("kvo::Messages", "a value is not an integer: "));
    if (unit == 0) {
        const std::optional<DateTime> time = MasterLineTime(v);
        if (!time) fail(KVO_TR_NOOP("kvo::Messages", "impossible date: "));
        const MasterFields master = DecodeMasterLine(v);
        p = PutInt(p, master.number);
        *p++ = '\t';
        p = PutDate(p, ToSeconds(*time), DateTimeFormat::DateTimeSeconds);
        return PutInts(p, {master.battery, master.status, master.reset, master.ftp});
    }
    const SensorFields f = DecodeSensorLine(v);
    p = PutInt(p, f.count);
    return PutInts(p, {f.pluvio, f.temperature, f.pressure, f.supply, f.humidity, f.flags});
}

}  // namespace

void ExportRawText(const std::filesystem::path& source, const std::filesystem::path& dest,
                   const FieldLabels& labels) {
    LineReader in(source);
    const int m = DetectHeaderLines(in);  // the layout as the loader sees it
    const std::string headerLine = LineWith(in, kHeaderMark, source);
    ParameterBlock block;
    ReadHeaderUnit(in, block, 0, m);
    const int n = block.SensorCount();
    for (int s = 1; s <= n; ++s) ReadHeaderUnit(in, block, s, m);
    const std::string measurementsLine = LineWith(in, kMeasurementsMark, source);

    SafeFileWriter writer(dest);
    BufferedOutput out(writer);
    out.Line(headerLine);
    WriteLabelledHeader(out, block, n, labels);
    out.Line(measurementsLine);
    WriteRawHeading(out, n);

    // A block's units on one line. A raw line holds at most 7 numbers of 21 characters and a
    // date per unit.
    const std::size_t maxLine = static_cast<std::size_t>(n + 1) * (7 * 22 + kMaxDateText) + 2;
    std::string_view line;
    for (bool more = true; more;) {
        bool any = false;
        char* p = out.Reserve(maxLine);
        for (int u = 0; u <= n; ++u) {
            const std::uint64_t start = in.Position();
            if (!in.Next(line)) {
                more = false;
                break;
            }
            if (line.empty() || line == kEndMark) continue;
            if (any) *p++ = '\t';
            any = true;
            p = PutRawUnit(p, u, line, in, start);
        }
        if (any) {
            *p++ = '\r';
            *p++ = '\n';
            out.AdvanceTo(p);
        }
        if (more && !in.Next(line)) more = false;  // the separator line
    }
    out.Flush();
    writer.Commit();
}

namespace {

constexpr int kSensorChannels[] = {1, 2, 3, 4, 5, 6, 7, 9};
constexpr int kMasterChannels[] = {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

// "#Meas", "Date/Hour", the sensor channels sensor by sensor, the master's channels.
void WriteCalculatedHeading(BufferedOutput& out, int n,
                            const std::array<std::string, kChannelCount>& channelNames) {
    out.Append("#Meas\tDate/Hour\t");
    for (const CalculatedColumn& c : CalculatedColumns(n, channelNames)) {
        out.Append(c.heading);
        out.Append('\t');
    }
    out.Append(kCrLf);
}

// Formatted rows, in a buffer that later rows use again (a chunk of rows takes megabytes, and
// fresh memory for each would cost a page fault every few kilobytes).
struct RowsText {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0, size = 0;
    // Room for n bytes (not zeroed: only the written part is used).
    char* Reserve(std::size_t n) {
        if (capacity < n) {
            bytes.reset(new char[n]);
            capacity = n;
        }
        return bytes.get();
    }
    std::string_view View() const { return {bytes.get(), size}; }
};

// The measurement rows of the calculated export, a range of them at a time.
class CalculatedRows {
  public:
    CalculatedRows(const MeasurementStore& store, int n, char decimalSeparator)
        : store_(store), separator_(decimalSeparator) {
        // Sequences looked up once; absent ones read as 0.
        for (const CalculatedColumn& c : CalculatedColumns(n)) {
            Add(c.channel, c.slot == 0 ? 1 : c.slot);
            if (c.slot != 0) sensorColumns_ = columns_.size();
        }
        maxRow_ = columns_.size() * (kMaxGeneralLength + 1) + 22 + kMaxDateText + 4;
    }

    // Rows [k0, k1) as text into `text`.
    void Format(std::size_t k0, std::size_t k1, RowsText& text) const {
        char* const p = text.Reserve((k1 - k0) * maxRow_);
        text.size = static_cast<std::size_t>(FormatInto(p, k0, k1) - p);
    }

  private:
    void Add(int c, int s) { columns_.push_back({c, s}); }

    char* FormatInto(char* p, std::size_t k0, std::size_t k1) const {
        MinuteTimes dates;
        // Columns are copied a few hundred rows at a time into a small row-major table first:
        // reading sixty sequences side by side, row by row, would miss the cache all along.
        constexpr std::size_t kRows = 256;
        const std::size_t columns = columns_.size();
        std::vector<double> table(kRows * columns);
        for (std::size_t kb = k0; kb < k1; kb += kRows) {
            const std::size_t rows = std::min(kRows, k1 - kb);
            store_.CopyRows(columns_, kb, rows, table.data());
            for (std::size_t i = 0; i < rows; ++i) {
                p = PutInt(p, static_cast<std::int64_t>(kb + i));
                *p++ = '\t';
                p = dates.Put(p, store_.Timestamp(kb + i));
                p = FormatRow(p, &table[i * columns]);
            }
        }
        return p;
    }

    // TAB and the values of one row: a TAB after every sensor value, between the master's.
    char* FormatRow(char* p, const double* row) const {
        *p++ = '\t';
        for (std::size_t j = 0; j < sensorColumns_; ++j) {
            p = WriteGeneral(p, row[j], separator_);
            *p++ = '\t';
        }
        for (std::size_t j = sensorColumns_; j < columns_.size(); ++j) {
            if (j > sensorColumns_) *p++ = '\t';
            p = WriteGeneral(p, row[j], separator_);
        }
        *p++ = '\r';
        *p++ = '\n';
        return p;
    }

    const MeasurementStore& store_;
    char separator_;
    std::vector<MeasurementStore::Sequence> columns_;  // the sensor columns, then the master's
    std::size_t sensorColumns_ = 0;
    std::size_t maxRow_ = 0;
};

// The rows of the CSV export, a range at a time: the measurement's number, its ISO 8601
// time (the probe's local time, no zone), then every calculated value as the shortest text
// that reads back as the same double, comma-separated, CR LF at the end.
class CsvRows {
  public:
    CsvRows(const MeasurementStore& store, int n) : store_(store) {
        for (const CalculatedColumn& c : CalculatedColumns(n))
            columns_.push_back({c.channel, c.slot == 0 ? 1 : c.slot});
        maxRow_ = columns_.size() * 26 + 48;
    }

    void Format(std::size_t k0, std::size_t k1, RowsText& text) const {
        char* const start = text.Reserve((k1 - k0) * maxRow_);
        char* p = start;
        std::int64_t day = std::numeric_limits<std::int64_t>::min();
        char date[11] = {};
        const std::size_t width = columns_.size();
        thread_local std::vector<double> table;  // kept for the thread's next rows
        table.resize((k1 - k0) * width);
        store_.CopyRows(columns_, k0, k1 - k0, table.data());
        for (std::size_t k = k0; k < k1; ++k) {
            const double* row = &table[(k - k0) * width];
            p = PutInt(p, static_cast<std::int64_t>(k));
            *p++ = ',';
            const std::int64_t t = store_.Timestamp(k);
            std::int64_t d = t / 86400, rest = t % 86400;
            if (rest < 0) {
                rest += 86400;
                --d;
            }
            if (d != day) {
                day = d;
                const DateTime dt = FromSeconds(t);
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", dt.year, dt.month, dt.day);
            }
            std::memcpy(p, date, 10);
            p += 10;
            const int h = static_cast<int>(rest / 3600), mi = static_cast<int>(rest / 60 % 60),
                      se = static_cast<int>(rest % 60);
            const char separators[3] = {'T', ':', ':'};
            const int parts[3] = {h, mi, se};
            for (int i = 0; i < 3; ++i) {
                *p++ = separators[i];
                *p++ = static_cast<char>('0' + parts[i] / 10);
                *p++ = static_cast<char>('0' + parts[i] % 10);
            }
            for (std::size_t j = 0; j < width; ++j) {
                *p++ = ',';
                p = std::to_chars(p, p + 25, row[j]).ptr;
            }
            *p++ = '\r';
            *p++ = '\n';
        }
        text.size = static_cast<std::size_t>(p - start);
    }

  private:
    const MeasurementStore& store_;
    std::vector<MeasurementStore::Sequence> columns_;
    std::size_t maxRow_ = 0;
};

// Formatting a million rows is the long part of an export: chunks of rows are formatted by
// `rows` (a Format(k0, k1, RowsText&)) on the cores, a few ahead, while this thread writes the
// finished ones in order; their buffers go back to the parts that format later chunks.
template <typename Rows>
void WriteRowsInParts(SafeFileWriter& writer, const Rows& rows, std::size_t count) {
    constexpr std::size_t kChunkRows = 4096;
    std::vector<RowsText> chunks((count + kChunkRows - 1) / kChunkRows);
    std::mutex spareLock;
    std::vector<RowsText> spare;
    PartsOptions options;
    options.ahead = CoreCount() + 1;
    options.done = [&](std::size_t p) {
        writer.Write(chunks[p].View());
        const std::lock_guard<std::mutex> lock(spareLock);
        spare.push_back(std::move(chunks[p]));
        chunks[p] = {};  // a moved RowsText keeps its counts
    };
    RunParts(
        chunks.size(),
        [&](std::size_t p, const PartStop&) {
            RowsText text;
            {
                const std::lock_guard<std::mutex> lock(spareLock);
                if (!spare.empty()) {
                    text = std::move(spare.back());
                    spare.pop_back();
                }
            }
            rows.Format(p * kChunkRows, std::min(count, (p + 1) * kChunkRows), text);
            chunks[p] = std::move(text);
        },
        options);
}

// A CSV field as RFC 4180 quotes it: in double quotes, doubled inside, when it holds a comma,
// a quote or a line break.
std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void ExportCsv(const std::filesystem::path& dest, const MeasurementStore& store,
               const ParameterBlock& block,
               const std::array<std::string, kChannelCount>& channelNames) {
    const int n = block.SensorCount();
    SafeFileWriter writer(dest);
    std::string heading = "measurement,time";
    for (const CalculatedColumn& c : CalculatedColumns(n, channelNames))
        heading += "," + CsvField(Cp1252ToUtf8(c.heading));
    writer.Write(heading + "\r\n");
    WriteRowsInParts(writer, CsvRows(store, n), store.Count());
    writer.Commit();
}

void ExportCalculated(const std::filesystem::path& dest, const MeasurementStore& store,
                      const ParameterBlock& block, char decimalSeparator, const FieldLabels& labels,
                      const std::array<std::string, kChannelCount>& channelNames) {
    const int n = block.SensorCount();
    SafeFileWriter writer(dest);
    BufferedOutput out(writer);
    out.Line(kHeaderMark);
    WriteLabelledHeader(out, block, n, labels);
    out.Line(kMeasurementsMark);
    WriteCalculatedHeading(out, n, channelNames);
    out.Flush();

    WriteRowsInParts(writer, CalculatedRows(store, n, decimalSeparator), store.Count());
    writer.Commit();
}

std::vector<CalculatedColumn> CalculatedColumns(
    int n, const std::array<std::string, kChannelCount>& channelNames) {
    std::vector<CalculatedColumn> columns;
    for (int c : kSensorChannels) {
        for (int s = 1; s <= n; ++s) {
            columns.push_back(
                {c, s, channelNames[static_cast<std::size_t>(c - 1)] + " #" + std::to_string(s)});
        }
    }
    // The master's channels live in slot 1 of the store; slot 0 marks them here.
    for (int c : kMasterChannels)
        columns.push_back({c, 0, channelNames[static_cast<std::size_t>(c - 1)]});
    return columns;
}

std::filesystem::path ExportDestination(const std::filesystem::path& destDir,
                                        const std::filesystem::path& source,
                                        const std::string& extension) {
    std::filesystem::path p = destDir / source.filename();
    p.replace_extension(extension);
    return p;
}

int ConvertProgressAfterRaw(std::size_t i, std::size_t count) {
    return static_cast<int>(
        RoundHalfEven(static_cast<double>(i * 200 + 100) / static_cast<double>(count * 2)));
}

int ConvertProgressAfterEntry(std::size_t i, std::size_t count) {
    return static_cast<int>(
        RoundHalfEven(static_cast<double>(i * 100 + 100) / static_cast<double>(count)));
}

int ConvertProgress(std::size_t i, std::size_t count, std::size_t step, std::size_t steps) {
    return static_cast<int>(RoundHalfEven(static_cast<double>((i * steps + step) * 100) /
                                          static_cast<double>(count * steps)));
}

bool ConversionPossible(std::size_t sources, bool raw, bool calculated, bool workbook, bool csv) {
    return sources > 0 && (raw || calculated || workbook || csv);
}

void CheckDestinationFolder(const std::filesystem::path& folder) {
    if (folder.empty()) throw IoError("No destination folder was given");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        throw IoError("Destination folder " + folder.string() + " does not exist");
    }
}

namespace {

// An output that would land on one of the sources (the same file, whatever its name) would
// destroy it: refuse the whole run before anything is written.
void RefuseOutputOnASource(const ConversionRequest& request) {
    for (const auto& source : request.sources) {
        for (const std::string extension : {".txt", ".xls", ".xlsx", ".csv"}) {
            if ((extension == ".txt" && !request.raw) ||
                (extension == ".xls" && !request.calculated) ||
                (extension == ".xlsx" && !request.workbook) ||
                (extension == ".csv" && !request.csv)) {
                continue;
            }
            const auto dest = ExportDestination(request.destDir, source, extension);
            for (const auto& other : request.sources) {
                std::error_code same;
                if (&other != &source &&
                    ExportDestination(request.destDir, other, extension) == dest &&
                    !std::filesystem::equivalent(other, source, same)) {
                    throw Error(Message(KVO_TR_NOOP("kvo::Messages",
                                                    "Converting %1 and %2 would write the same "
                                                    "file %3: nothing was written"),
                                        {source.string(), other.string(), dest.string()}));
                }
                std::error_code ec;
                if (std::filesystem::equivalent(other, dest, ec)) {
                    throw Error(Message(KVO_TR_NOOP("kvo::Messages",
                                                    "Converting %1 would replace %2 with its "
                                                    "export %3: nothing was written"),
                                        {source.string(), other.string(), dest.string()}));
                }
            }
        }
    }
}

}  // namespace

ConversionReport RunConversion(const ConversionRequest& request,
                               const ConversionCallbacks& callbacks) {
    ConversionReport report;
    RefuseOutputOnASource(request);
    const std::size_t count = request.sources.size();
    // Each output checked takes an equal share of an entry's progress.
    const std::size_t steps =
        static_cast<std::size_t>(request.raw) + static_cast<std::size_t>(request.calculated) +
        static_cast<std::size_t>(request.workbook) + static_cast<std::size_t>(request.csv);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& source = request.sources[i];
        std::size_t step = 0;
        auto stepDone = [&] {
            ++step;
            if (callbacks.progress && step < steps)
                callbacks.progress(ConvertProgress(i, count, step, steps));
        };
        if (request.raw) {
            const auto dest = ExportDestination(request.destDir, source, ".txt");
            ExportRawText(source, dest, request.labels);
            report.written.push_back(dest);
            stepDone();
        }
        if (request.calculated || request.workbook || request.csv) {
            // A store and block of its own: the session's are never touched.
            MeasurementStore store;
            ParameterBlock block;
            const LoadOutcome outcome = LoadDataFile(source, /*checkEnd=*/true, store, block);
            if (outcome.result == LoadResult::Loaded) {
                if (request.calculated) {
                    const auto dest = ExportDestination(request.destDir, source, ".xls");
                    ExportCalculated(dest, store, block, request.decimalSeparator, request.labels,
                                     request.channelNames);
                    report.written.push_back(dest);
                    stepDone();
                }
                if (request.workbook) {
                    const auto dest = ExportDestination(request.destDir, source, ".xlsx");
                    ProgressCallback within;
                    if (callbacks.progress) {
                        // The workbook's own progress inside its share.
                        within = [&, before = step](int p) {
                            const double share = 100.0 / static_cast<double>(count * steps);
                            callbacks.progress(static_cast<int>(RoundHalfEven(
                                static_cast<double>(ConvertProgress(i, count, before, steps)) +
                                share * p / 100.0)));
                        };
                    }
                    ExportWorkbook(dest, store, block, request.labels, request.channelNames, within,
                                   kWorkbookSheetRows, callbacks.warning);
                    report.written.push_back(dest);
                    stepDone();
                }
                if (request.csv) {
                    const auto dest = ExportDestination(request.destDir, source, ".csv");
                    ExportCsv(dest, store, block, request.channelNames);
                    report.written.push_back(dest);
                    stepDone();
                }
            } else {
                report.skipped.push_back(source);
                if (callbacks.warning) {
                    callbacks.warning("File " + source.string() +
                                      " is not a complete data file: no calculated file written");
                }
            }
        }
        if (callbacks.progress) callbacks.progress(ConvertProgress(i, count, steps, steps));
    }
    return report;
}

}  // namespace kvo
