#include "data/data_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/safe_file.h"

namespace kvo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForReading(const std::filesystem::path& path) {
    RequireRegularFile(path);
    FilePtr f(OpenFile(path, "rb"));
    if (!f) {
        const int err = errno;
        throw IoError("Cannot open file " + path.string() + ": " + SystemErrorText(err));
    }
    return f;
}

// "\tNNN" for every byte value, padded to 4 bytes so that a copy is one fixed-size move.
struct ByteText {
    char text[4];
    std::uint8_t length;
};

constexpr std::array<ByteText, 256> BuildByteTable() {
    std::array<ByteText, 256> t{};
    for (int v = 0; v < 256; ++v) {
        ByteText& e = t[static_cast<std::size_t>(v)];
        e.text[0] = '\t';
        int n = 1;
        if (v >= 100) e.text[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) e.text[n++] = static_cast<char>('0' + v / 10 % 10);
        e.text[n++] = static_cast<char>('0' + v % 10);
        for (int i = n; i < 4; ++i) e.text[i] = 0;
        e.length = static_cast<std::uint8_t>(n);
    }
    return t;
}

constexpr std::array<ByteText, 256> kByteTable = BuildByteTable();

// A record's unit lines 0..n: the unit number and its 16 bytes in decimal, TAB-separated.
char* PutRecord(char* p, const unsigned char* record, int n) {
    for (int u = 0; u <= n; ++u) {
        if (u >= 10) *p++ = '1';
        *p++ = static_cast<char>('0' + u % 10);
        const unsigned char* line = record + u * kUnitLineBytes;
        for (int b = 0; b < kUnitLineBytes; ++b) {
            const ByteText& e = kByteTable[line[b]];
            std::memcpy(p, e.text, 4);
            p += e.length;
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    return p;
}

}  // namespace

std::string HeaderValueText(std::string_view value) {
    return SafeFieldText(value);
}

namespace {

// HEADER, the fields of units 0..n as KEY;value;, a blank line and MEASUREMENTS.
void WriteDataFileHeader(BufferedOutput& out, const ParameterBlock& block, int n) {
    out.Append("HEADER\r\n");
    for (int u = 0; u <= n; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            out.Append(KeyOf(u, i));
            out.Append(';');
            out.Append(HeaderValueText(block.Field(u, i)));
            out.Append(";\r\n");
        }
    }
    out.Append("\r\nMEASUREMENTS\r\n");
}

}  // namespace

DumpConversionResult ConvertRawDump(const std::filesystem::path& dumpPath,
                                    const std::filesystem::path& outPath,
                                    const ParameterBlock& block, const ProgressCallback& progress) {
    const int n = block.SensorCount();  // refuses a bad N before any file is touched
    const std::size_t recordBytes = static_cast<std::size_t>(n + 1) * kUnitLineBytes;

    FilePtr dump = OpenForReading(dumpPath);
    std::error_code ec;
    const std::uintmax_t dumpSize = std::filesystem::file_size(dumpPath, ec);
    if (ec) throw IoError("Cannot read file " + dumpPath.string() + ": " + ec.message());
    const std::uint64_t records = dumpSize / recordBytes;

    SafeFileWriter writer(outPath);
    BufferedOutput out(writer);
    WriteDataFileHeader(out, block, n);
    if (records == 0) out.Append("END\r\n");

    // Read whole records in large chunks.
    const std::size_t recordsPerChunk = std::max<std::size_t>(1, (1 << 20) / recordBytes);
    std::vector<unsigned char> chunk(recordsPerChunk * recordBytes);
    // A unit line is at most 3 + 16 * 4 + 2 bytes; the separator at most 5.
    const std::size_t maxBlockText = static_cast<std::size_t>(n + 1) * 72 + 8;

    int lastPercent = -1;
    std::uint64_t done = 0;
    while (done < records) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(recordsPerChunk, records - done));
        if (std::fread(chunk.data(), recordBytes, want, dump.get()) != want) {
            const int err = errno;
            throw IoError("Cannot read file " + dumpPath.string() + ": " +
                          (std::ferror(dump.get()) ? SystemErrorText(err) : "unexpected end"));
        }
        for (std::size_t r = 0; r < want; ++r) {
            char* const start = out.Reserve(maxBlockText);
            char* p = PutRecord(start, chunk.data() + r * recordBytes, n);
            ++done;
            if (done == records) {
                std::memcpy(p, "END", 3);
                p += 3;
            }
            *p++ = '\r';
            *p++ = '\n';
            out.Advance(static_cast<std::size_t>(p - start));
            if (progress) {
                const int percent = static_cast<int>((done * recordBytes * 100 + dumpSize / 2) /
                                                     (dumpSize == 0 ? 1 : dumpSize));
                if (percent != lastPercent) {
                    lastPercent = percent;
                    progress(percent);
                }
            }
        }
    }
    out.Flush();
    dump.reset();
    writer.Commit();
    if (progress && lastPercent != 100) progress(100);
    return {records, dumpSize - records * recordBytes};
}

DumpConversionResult ConvertRawDump(const std::filesystem::path& workingDirectory,
                                    const ParameterBlock& block, const ProgressCallback& progress) {
    return ConvertRawDump(workingDirectory / kDumpFileName, workingDirectory / kWorkingCopyName,
                          block, progress);
}

BackupRotation RotateBackupsUndoably(const std::filesystem::path& workingDirectory) {
    auto backup = [&](int digit) {
        return workingDirectory / ("meas" + std::to_string(digit) + ".kvo");
    };
    BackupRotation r;
    std::error_code ec;
    if (std::filesystem::is_regular_file(backup(9), ec)) {
        // Parked, not removed, until the new working copy is in place.
        // One read at a time in a folder: a fixed name will do (a stale one is replaced).
        const auto parked = workingDirectory / "meas9.kvo.parked";
        std::filesystem::rename(backup(9), parked, ec);
        if (!ec) {
            r.parked_ = parked;
            r.parkedFrom_ = backup(9);
        }
    }
    // What could not be parked (a folder in its place) goes, if it can, as it always did.
    if (r.parked_.empty()) std::filesystem::remove(backup(9), ec);
    auto shift = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::error_code e;
        if (!std::filesystem::exists(from, e)) return;
        if (std::filesystem::exists(to, e) || e) return;  // never replace a file
        std::filesystem::rename(from, to, e);
        if (!e) r.moves_.emplace_back(from, to);
    };
    for (int d = 8; d >= 1; --d) shift(backup(d), backup(d + 1));
    shift(workingDirectory / kWorkingCopyName, backup(1));
    return r;
}

void BackupRotation::Finish() {
    std::error_code ec;
    if (!parked_.empty()) std::filesystem::remove(parked_, ec);
    parked_.clear();
    moves_.clear();
}

void BackupRotation::Undo() {
    std::error_code ec;
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it)
        std::filesystem::rename(it->second, it->first, ec);
    if (!parked_.empty()) std::filesystem::rename(parked_, parkedFrom_, ec);
    parked_.clear();
    moves_.clear();
}

void RotateBackups(const std::filesystem::path& workingDirectory) {
    RotateBackupsUndoably(workingDirectory).Finish();
}

bool HasEndMarker(const std::filesystem::path& path) {
    // "Some line contains END" does not depend on where the line is, and "END" never spans a
    // line end, so a plain byte search answers it; the end of the file is where a complete
    // file has its marker, so look there first.
    FilePtr f = OpenForReading(path);
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<char> buf(kChunk + 2);
    auto contains = [](const char* data, std::size_t len) {
        return len >= 3 && std::string_view(data, len).find("END") != std::string_view::npos;
    };
    auto fail = [&]() -> bool {
        const int err = errno;
        throw IoError("Cannot read file " + path.string() + ": " + SystemErrorText(err));
    };
    if (std::uint64_t size = 0; OpenFileSize(f.get(), size) && size > kChunk) {
        if (!SeekFile(f.get(), size - 65536)) return fail();
        const std::size_t got = std::fread(buf.data(), 1, 65536, f.get());
        if (std::ferror(f.get())) return fail();
        if (contains(buf.data(), got)) return true;
    }
    std::rewind(f.get());
    std::size_t carry = 0;
    for (;;) {
        const std::size_t got = std::fread(buf.data() + carry, 1, kChunk, f.get());
        if (std::ferror(f.get())) return fail();
        if (contains(buf.data(), carry + got)) return true;
        if (got < kChunk) return false;
        // Keep two bytes in case "END" straddles the chunk boundary.
        std::memmove(buf.data(), buf.data() + carry + got - 2, 2);
        carry = 2;
    }
}

}  // namespace kvo
