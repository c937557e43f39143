/*
 * Turns a dump of fixed-size records into a text table, one line per record. ConvertTern3Dump
 * reads record after record into one reused buffer and hands each to RecordLine, which decodes it
 * and formats the fields in the column order of TitleLine. The lines pass through a BufferedOutput
 * into a SafeFileWriter, so the buffer is flushed before the writer commits.
 */
#include "data/tern3_data_file.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/safe_file.h"

namespace kvo::tern3data {

namespace {

void AppendNumber(std::string& s, std::uint32_t v) {
    s += std::to_string(v);
}

}  // namespace

std::string TitleLine() {
    return "#Mes\tDate/Heure         \tTps(s)\tCycles\t#Cycle\tCompteur\tHT (V)\tBatt (V)";
}

std::string RecordLine(std::span<const std::uint8_t> bytes, char decimalSeparator) {
    // Tested ahead of DecodeRecord, which would report the same short input as an IoError.
    if (bytes.size() < kRecordSize) throw ConversionError("A measurement record is 64 bytes");
    const tern3::Record r = tern3::DecodeRecord(bytes);
    int day = r.day, month = r.month, year = 2000 + r.year;
    int hour = r.hour, minute = r.minute, second = r.second;
    if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second)) {
        // One bad field resets date and time together: 31/02/24 10:20:30 becomes 01/01/00
        // 00:00:00.
        day = month = 1, year = 2000;
        hour = minute = second = 0;
    }
    std::string s;
    s.reserve(64);
    // The sum is wider than the 16-bit field, so 65535 prints as 65536 instead of wrapping to 0.
    AppendNumber(s, r.number + 1u);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "\t%02d/%02d/%02d %02d:%02d:%02d\t", day, month, year % 100,
                  hour, minute, second);
    s += stamp;
    AppendNumber(s, r.seconds);
    s += '\t';
    AppendNumber(s, r.cycles);
    s += '\t';
    AppendNumber(s, r.cycle);
    s += '\t';
    AppendNumber(s, r.counter);
    s += '\t';
    AppendNumber(s, r.highVoltage);
    s += '\t';
    // Integer arithmetic only: 123 gives 12, then the separator and 3; 120 gives just 12.
    AppendNumber(s, r.battery / 10u);
    if (r.battery % 10 != 0) {
        s += decimalSeparator;
        AppendNumber(s, r.battery % 10u);
    }
    return s;
}

std::string ConversionResult::Warning() const {
    if (trailingBytes == 0) return {};
    return "meas.tmp ends with " + std::to_string(trailingBytes) +
           " bytes that are no whole record; they were left out.";
}

ConversionResult ConvertTern3Dump(const std::filesystem::path& dump,
                                  const std::filesystem::path& dataFile, char decimalSeparator,
                                  const ProgressCallback& progress) {
    RequireRegularFile(dump);
    std::ifstream in(dump, std::ios::binary);
    if (!in) throw IoError("Cannot open file " + dump.string());
    std::error_code ec;
    const auto size = std::filesystem::file_size(dump, ec);
    if (ec) throw IoError("Cannot read file " + dump.string() + ": " + ec.message());

    SafeFileWriter writer(dataFile);
    BufferedOutput out(writer);
    out.Line(TitleLine());
    ConversionResult result;
    std::vector<std::uint8_t> record(kRecordSize);
    std::uint64_t position = 0;
    int lastPercent = -1;
    for (;;) {
        in.read(reinterpret_cast<char*>(record.data()), kRecordSize);
        const auto got = static_cast<std::size_t>(in.gcount());
        // A short read ends the loop: a 140-byte dump gives two records and 12 trailing bytes. The
        // bad() test comes first, or a read error would pass for the end of the file.
        if (got < kRecordSize) {
            if (in.bad()) throw IoError("Cannot read file " + dump.string());
            result.trailingBytes = got;
            break;
        }
        out.Line(RecordLine(record, decimalSeparator));
        ++result.records;
        position += kRecordSize;
        if (progress) {
            // Adding size / 2 rounds to the nearest percent: 128 of 192 bytes gives 12896 / 192 =
            // 67, not 66. An empty dump leaves the loop before this division.
            const int percent = static_cast<int>((position * 100 + size / 2) / size);
            if (percent != lastPercent) progress(percent);
            lastPercent = percent;
        }
    }
    out.Flush();
    writer.Commit();
    return result;
}

}  // namespace kvo::tern3data
