#include "data/conversion_export.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <future>
#include <memory>
#include <thread>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "common/text_fields.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/load_data_file.h"
#include "data/unit_line.h"

namespace kvo {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Integer at `p` (room for 21 bytes); returns the end.
char* PutInt(char* p, std::int64_t v) { return std::to_chars(p, p + 21, v).ptr; }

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

void ExportRawText(const std::filesystem::path& source, const std::filesystem::path& dest,
                   const FieldLabels& labels) {
    LineReader in(source);
    const int m = DetectHeaderLines(in);  // the layout as the loader sees it
    std::string_view line;
    std::string headerLine;
    while (true) {
        if (!in.Next(line)) throw Error("File " + source.string() + " has no HEADER line");
        if (LineContains(line, kHeaderMark)) break;
    }
    headerLine = std::string(line);

    ParameterBlock block;
    ReadHeaderUnit(in, block, 0, m);
    const int n = block.SensorCount();
    for (int s = 1; s <= n; ++s) ReadHeaderUnit(in, block, s, m);

    std::string measurementsLine;
    while (true) {
        if (!in.Next(line)) throw Error("File " + source.string() + " has no MEASUREMENTS line");
        if (LineContains(line, kMeasurementsMark)) break;
    }
    measurementsLine = std::string(line);

    SafeFileWriter writer(dest);
    BufferedOutput out(writer);
    out.Line(headerLine);
    WriteLabelledHeader(out, block, n, labels);
    out.Line(measurementsLine);
    out.Append("#Meas\tDate/Hour\tBattery\tMaster Status\tReset\tFTP Error\t");
    static const char* const kWords[] = {"Radon Counter", "Pluviometer", "Temperature", "Pressure",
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

    std::int64_t v[16];
    auto fail = [&](const std::string& what) {
        throw ConversionError("File " + source.string() + ": " + what);
    };
    // A raw line holds at most 7 numbers of 21 characters and a date per unit.
    const std::size_t maxLine = static_cast<std::size_t>(n + 1) * (7 * 22 + kMaxDateText) + 2;
    while (true) {
        bool any = false;
        bool more = true;
        char* p = out.Reserve(maxLine);
        for (int u = 0; u <= n; ++u) {
            if (!in.Next(line)) {
                more = false;
                break;
            }
            if (line.empty() || line == kEndMark) continue;
            if (!ParseUnitLinePadded(line, v)) fail("a value is not an integer: " + std::string(line));
            if (any) *p++ = '\t';
            any = true;
            if (u == 0) {
                const std::optional<DateTime> time = MasterLineTime(v);
                if (!time) fail("impossible date: " + std::string(line));
                const MasterFields m = DecodeMasterLine(v);
                p = PutInt(p, m.number);
                *p++ = '\t';
                p = PutDate(p, ToSeconds(*time), DateTimeFormat::DateTimeSeconds);
                p = PutInts(p, {m.battery, m.status, m.reset, m.ftp});
            } else {
                const SensorFields f = DecodeSensorLine(v);
                p = PutInt(p, f.count);
                p = PutInts(p, {f.pluvio, f.temperature, f.pressure, f.supply, f.humidity, f.flags});
            }
        }
        if (any) {
            *p++ = '\r';
            *p++ = '\n';
            out.AdvanceTo(p);
        }
        if (!more || !in.Next(line)) break;  // the separator line
    }
    out.Flush();
    writer.Commit();
}

void ExportCalculated(const std::filesystem::path& dest, const MeasurementStore& store,
                      const ParameterBlock& block, char decimalSeparator,
                      const FieldLabels& labels,
                      const std::array<std::string, kChannelCount>& channelNames) {
    const int n = block.SensorCount();
    SafeFileWriter writer(dest);
    BufferedOutput out(writer);
    out.Line(kHeaderMark);
    WriteLabelledHeader(out, block, n, labels);
    out.Line(kMeasurementsMark);

    static constexpr int kSensorChannels[] = {1, 2, 3, 4, 5, 6, 7, 9};
    out.Append("#Meas\tDate/Hour\t");
    for (int c : kSensorChannels) {
        for (int s = 1; s <= n; ++s) {
            out.Append(channelNames[static_cast<std::size_t>(c - 1)]);
            out.Append(" #");
            out.Append(std::to_string(s));
            out.Append('\t');
        }
    }
    out.Append(channelNames[channel::kBattery - 1]);
    out.Append('\t');
    for (int c = channel::kFirstStatusBit; c <= channel::kFtpError; ++c) {
        out.Append(channelNames[static_cast<std::size_t>(c - 1)]);
        out.Append('\t');
    }
    out.Append(kCrLf);

    // Sequences looked up once; absent ones read as 0.
    std::vector<const double*> sensorSeq;
    for (int c : kSensorChannels)
        for (int s = 1; s <= n; ++s) {
            const auto span = store.Values(c, s);
            sensorSeq.push_back(span.empty() ? nullptr : span.data());
        }
    std::vector<const double*> masterSeq;
    for (int c : {8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
        const auto span = store.Values(c, 1);
        masterSeq.push_back(span.empty() ? nullptr : span.data());
    }

    const std::size_t count = store.Count();
    const std::size_t maxRow =
        (sensorSeq.size() + masterSeq.size()) * (kMaxGeneralLength + 1) + 22 + kMaxDateText + 4;
    // Rows [k0, k1) as text.
    struct Text {
        std::unique_ptr<char[]> bytes;  // not zeroed first: only the written part is used
        std::size_t size = 0;
        std::string_view View() const { return {bytes.get(), size}; }
    };
    auto format = [&](std::size_t k0, std::size_t k1) {
        Text text{std::unique_ptr<char[]>(new char[(k1 - k0) * maxRow]), 0};
        char* const begin = text.bytes.get();
        char* p = begin;
        MinuteTimes dates;
        // Columns are copied a few dozen rows at a time into a small row-major table first:
        // reading sixty sequences side by side, row by row, would miss the cache all along.
        constexpr std::size_t kRows = 32;
        const std::size_t columns = sensorSeq.size() + masterSeq.size();
        std::vector<double> table(kRows * columns);
        for (std::size_t kb = k0; kb < k1; kb += kRows) {
            const std::size_t rows = std::min(kRows, k1 - kb);
            for (std::size_t j = 0; j < columns; ++j) {
                const double* seq = j < sensorSeq.size() ? sensorSeq[j] : masterSeq[j - sensorSeq.size()];
                for (std::size_t i = 0; i < rows; ++i) table[i * columns + j] = seq ? seq[kb + i] : 0.0;
            }
            for (std::size_t i = 0; i < rows; ++i) {
                const std::size_t k = kb + i;
                const double* row = &table[i * columns];
                p = PutInt(p, static_cast<std::int64_t>(k));
                *p++ = '\t';
                p = dates.Put(p, store.Timestamp(k));
                *p++ = '\t';
                for (std::size_t j = 0; j < sensorSeq.size(); ++j) {
                    p = WriteGeneral(p, row[j], decimalSeparator);
                    *p++ = '\t';
                }
                for (std::size_t j = sensorSeq.size(); j < columns; ++j) {
                    if (j > sensorSeq.size()) *p++ = '\t';
                    p = WriteGeneral(p, row[j], decimalSeparator);
                }
                *p++ = '\r';
                *p++ = '\n';
            }
        }
        text.size = static_cast<std::size_t>(p - begin);
        return text;
    };
    // Formatting a million rows is the long part: chunks of rows are formatted on other
    // threads, a few ahead, while this one writes the finished ones in order.
    constexpr std::size_t kChunkRows = 4096;
    const std::size_t ahead = std::max(2u, std::thread::hardware_concurrency()) + 1;
    out.Flush();
    if (count <= kChunkRows) {
        writer.Write(format(0, count).View());
    } else {
        std::deque<std::future<Text>> pending;
        std::size_t next = 0;
        try {
            while (next < count || !pending.empty()) {
                while (next < count && pending.size() < ahead) {
                    const std::size_t k1 = std::min(count, next + kChunkRows);
                    pending.push_back(std::async(std::launch::async, format, next, k1));
                    next = k1;
                }
                writer.Write(pending.front().get().View());
                pending.pop_front();
            }
        } catch (...) {
            for (auto& f : pending) f.wait();  // they refer to this frame
            throw;
        }
    }
    writer.Commit();
}

std::filesystem::path ExportDestination(const std::filesystem::path& destDir,
                                        const std::filesystem::path& source,
                                        const std::string& extension) {
    std::filesystem::path p = destDir / source.filename();
    p.replace_extension(extension);
    return p;
}

int ConvertProgressAfterRaw(std::size_t i, std::size_t count) {
    return static_cast<int>(RoundHalfEven(static_cast<double>(i * 200 + 100) /
                                          static_cast<double>(count * 2)));
}

int ConvertProgressAfterEntry(std::size_t i, std::size_t count) {
    return static_cast<int>(RoundHalfEven(static_cast<double>(i * 100 + 100) /
                                          static_cast<double>(count)));
}

namespace {

// An output that would land on its own source would destroy it: refuse.
void RefuseOwnSource(const std::filesystem::path& source, const std::filesystem::path& dest) {
    std::error_code ec;
    if (std::filesystem::equivalent(source, dest, ec)) {
        throw Error("Converting " + source.string() + " would replace it with its own export");
    }
}

}  // namespace

ConversionReport RunConversion(const ConversionRequest& request,
                               const ConversionCallbacks& callbacks) {
    ConversionReport report;
    const std::size_t count = request.sources.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& source = request.sources[i];
        if (request.raw) {
            const auto dest = ExportDestination(request.destDir, source, ".txt");
            RefuseOwnSource(source, dest);
            ExportRawText(source, dest, request.labels);
            report.written.push_back(dest);
        }
        if (request.raw && request.calculated && callbacks.progress) {
            callbacks.progress(ConvertProgressAfterRaw(i, count));
        }
        if (request.calculated) {
            // A store and block of its own: the session's are never touched.
            MeasurementStore store;
            ParameterBlock block;
            const LoadOutcome outcome = LoadDataFile(source, /*checkEnd=*/true, store, block);
            if (outcome.result == LoadResult::Loaded) {
                const auto dest = ExportDestination(request.destDir, source, ".xls");
                RefuseOwnSource(source, dest);
                ExportCalculated(dest, store, block, request.decimalSeparator, request.labels);
                report.written.push_back(dest);
            } else {
                report.skipped.push_back(source);
                if (callbacks.warning) {
                    callbacks.warning("File " + source.string() +
                                      " is not a complete data file: no calculated file written");
                }
            }
        }
        if (callbacks.progress) callbacks.progress(ConvertProgressAfterEntry(i, count));
    }
    return report;
}

}  // namespace kvo
