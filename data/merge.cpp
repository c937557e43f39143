#include "data/merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/parts.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "data/data_file.h"
#include "data/line_reader.h"
#include "data/load_data_file.h"
#include "data/measurement_store.h"

namespace kvo {

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// What one source gives to the merged file: its measurement lines from just after its
// MEASUREMENTS line to its first line holding END (that line included unless it is exactly
// END), every line ending in CR LF. Runs of lines that already end in CR LF (nearly always
// all of them) are copied as they stand; other runs have their line ends rewritten.
struct Piece {
    enum Kind { kCopy, kRewrite, kText } kind = kCopy;
    std::uint64_t from = 0;  // kCopy, kRewrite: byte range of the source
    std::uint64_t length = 0;
    std::uint64_t output = 0;  // bytes it gives
    std::string text;          // kText
};

struct SourcePlan {
    std::vector<Piece> pieces;
    std::uint64_t output = 0;
    bool wroteAny = false;
    bool lastBlank = false;
};

// Lines from p to end (the last may lack its line feed), each with CR LF and its trailing CR
// (one) dropped: what a line-by-line copy writes.
template <typename Each>
void ForEachLine(const char* p, const char* end, Each&& each) {
    while (p < end) {
        const auto* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        std::string_view line(p, static_cast<std::size_t>((lf ? lf : end) - p));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);  // as LineReader, last line too
        each(line);
        p = lf ? lf + 1 : end;
    }
}

class SourceScanner {
  public:
    explicit SourceScanner(const std::filesystem::path& path) : path_(path) {}

    SourcePlan Scan() {
        std::uint64_t offset = 0;
        {
            LineReader in(path_);
            std::string_view line;
            bool found = false;
            while (in.Next(line)) {
                if (LineContains(line, kMeasurementsMark)) {
                    found = true;
                    break;
                }
            }
            if (!found) return std::move(plan_);
            offset = in.Position();
        }
        std::FILE* f = OpenFile(path_, "rb");
        if (f == nullptr) Fail();
        struct Closer {
            std::FILE* f;
            ~Closer() { std::fclose(f); }
        } closer{f};
        std::setvbuf(f, nullptr, _IONBF, 0);
        if (!SeekFile(f, offset)) Fail();
        std::vector<char> buf(kChunk);
        std::size_t have = 0;
        std::uint64_t at = offset;  // file offset of buf[0]
        bool eof = false;
        while (!eof || have > 0) {
            if (!eof) {
                if (have == buf.size()) {
                    if (buf.size() >= LineReader::kMaxLineLength) {
                        throw IoError("File " + path_.string() +
                                      " is not a data file (line too long)");
                    }
                    buf.resize(buf.size() * 2);
                }
                const std::size_t got = std::fread(buf.data() + have, 1, buf.size() - have, f);
                if (got == 0) {
                    if (std::ferror(f)) Fail();
                    eof = true;
                }
                have += got;
            }
            // Whole lines only, unless the file has ended.
            std::size_t complete = have;
            if (!eof) {
                std::size_t i = have;
                while (i > 0 && buf[i - 1] != '\n') --i;
                if (i == 0) continue;  // one line longer than the buffer: read on
                complete = i;
            }
            if (Region(buf.data(), complete, at)) break;  // END reached
            std::memmove(buf.data(), buf.data() + complete, have - complete);
            have -= complete;
            at += complete;
        }
        return std::move(plan_);
    }

  private:
    static constexpr std::size_t kChunk = 4u << 20;

    [[noreturn]] void Fail() {
        const int err = errno;
        throw IoError("Cannot read file " + path_.string() + ": " + SystemErrorText(err));
    }

    // Whole lines at p (file offset `at`); true when the line holding END was met.
    bool Region(const char* p, std::size_t n, std::uint64_t at) {
        const char* const end = p + n;
        const char* const mark = FindEnd(p, end);
        const char* stop = end;
        if (mark != nullptr) {
            stop = mark;
            while (stop > p && stop[-1] != '\n') --stop;  // start of the line holding END
        }
        if (stop > p) {
            if (stop[-1] == '\n' && AllCrLf(p, stop)) {
                Add(Piece::kCopy, at, static_cast<std::uint64_t>(stop - p),
                    static_cast<std::uint64_t>(stop - p));
                plan_.wroteAny = true;
                plan_.lastBlank = stop - p == 2 || stop[-3] == '\n';
            } else {
                std::uint64_t output = 0;
                ForEachLine(p, stop, [&](std::string_view line) {
                    output += line.size() + 2;
                    plan_.wroteAny = true;
                    plan_.lastBlank = line.empty();
                });
                Add(Piece::kRewrite, at, static_cast<std::uint64_t>(stop - p), output);
            }
        }
        if (mark == nullptr) return false;
        const auto* lf =
            static_cast<const char*>(std::memchr(mark, '\n', static_cast<std::size_t>(end - mark)));
        std::string_view line(stop, static_cast<std::size_t>((lf ? lf : end) - stop));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line != kEndMark) {
            Piece piece;
            piece.kind = Piece::kText;
            piece.text = std::string(line) + "\r\n";
            piece.output = piece.text.size();
            plan_.output += piece.output;
            plan_.pieces.push_back(std::move(piece));
            plan_.wroteAny = true;
            plan_.lastBlank = false;
        }
        return true;
    }

    void Add(Piece::Kind kind, std::uint64_t from, std::uint64_t length, std::uint64_t output) {
        plan_.output += output;
        if (!plan_.pieces.empty()) {
            Piece& last = plan_.pieces.back();
            // (Rewritten runs stay in pieces of one read chunk: each is rewritten in memory.)
            if (kind == Piece::kCopy && last.kind == kind && last.from + last.length == from) {
                last.length += length;
                last.output += output;
                return;
            }
        }
        Piece piece;
        piece.kind = kind;
        piece.from = from;
        piece.length = length;
        piece.output = output;
        plan_.pieces.push_back(std::move(piece));
    }

    // First "END" in [p, end).
    static const char* FindEnd(const char* p, const char* end) {
        while (p < end) {
            const auto* e =
                static_cast<const char*>(std::memchr(p, 'E', static_cast<std::size_t>(end - p)));
            if (e == nullptr) return nullptr;
            if (end - e >= 3 && e[1] == 'N' && e[2] == 'D') return e;
            p = e + 1;
        }
        return nullptr;
    }

    // True when every line feed in [p, end) follows a CR; p starts a line.
    static bool AllCrLf(const char* p, const char* end) {
        if (*p == '\n') return false;
        // Blocks without early exit inside, which the compiler turns into vector code.
        for (const char* q = p + 1; q < end;) {
            const char* const stop = std::min(end, q + 256);
            unsigned char bare = 0;
            for (; q < stop; ++q)
                bare |= static_cast<unsigned char>((q[0] == '\n') & (q[-1] != '\r'));
            if (bare != 0) return false;
        }
        return true;
    }

    std::filesystem::path path_;
    SourcePlan plan_;
};

// Writes one piece at `offset` of the merged file.
void WritePiece(SafeFileWriter& writer, const std::filesystem::path& source, const Piece& piece,
                std::uint64_t offset) {
    switch (piece.kind) {
        case Piece::kCopy:
            writer.CopyAt(source, piece.from, piece.length, offset);
            return;
        case Piece::kText:
            writer.WriteAt(offset, piece.text);
            return;
        case Piece::kRewrite: {
            std::string bytes(static_cast<std::size_t>(piece.length), '\0');
            std::FILE* f = OpenFile(source, "rb");
            bool ok = f != nullptr;
            ok = ok && SeekFile(f, piece.from);
            ok = ok && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
            if (f != nullptr) std::fclose(f);
            if (!ok) throw IoError("Cannot read file " + source.string());
            std::string out;
            out.reserve(static_cast<std::size_t>(piece.output));
            ForEachLine(bytes.data(), bytes.data() + bytes.size(), [&](std::string_view line) {
                out.append(line);
                out.append("\r\n");
            });
            if (out.size() != piece.output)
                throw IoError("File " + source.string() + " changed during the merge");
            writer.WriteAt(offset, out);
            return;
        }
    }
}

int Percent(std::size_t done, std::size_t total) {
    return static_cast<int>(
        RoundHalfEven(100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

// Writes what `source` gives at `place` of the merged file, then what follows it: one separator
// between the blocks of two sources (none after a source that gave no block or already ended
// with one, so the block structure stays aligned), END after the last. Returns where the next
// source goes.
std::uint64_t WriteSource(SafeFileWriter& writer, const std::filesystem::path& source,
                          const SourcePlan& plan, bool last, std::uint64_t place) {
    for (const Piece& piece : plan.pieces) {
        WritePiece(writer, source, piece, place);
        place += piece.output;
    }
    std::string after;
    if (last) {
        after = std::string(kEndMark) + "\r\n";
    } else if (plan.wroteAny && !plan.lastBlank) {
        after = "\r\n";
    }
    if (!after.empty()) writer.WriteAt(place, after);
    return place + after.size();
}

}  // namespace

void SortMergeList(std::vector<std::filesystem::path>& sources) {
    std::stable_sort(sources.begin(), sources.end(),
                     [](const std::filesystem::path& a, const std::filesystem::path& b) {
                         const std::string sa = a.string(), sb = b.string();
                         return std::lexicographical_compare(
                             sa.begin(), sa.end(), sb.begin(), sb.end(), [](char x, char y) {
                                 return static_cast<unsigned char>(Lower(x)) <
                                        static_cast<unsigned char>(Lower(y));
                             });
                     });
}

std::filesystem::path MergeDestinationName(const std::filesystem::path& destDir,
                                           const std::filesystem::path& lastSource) {
    return destDir / (lastSource.stem().string() + "_all.kvo");
}

MergePicks CheckMergePicks(const std::vector<std::filesystem::path>& picked) {
    MergePicks picks;
    for (const auto& p : picked) {
        if (!HasEndMarker(p)) {
            picks.invalid = p;
            break;
        }
        picks.taken.push_back(p);
    }
    return picks;
}

bool MergeDataFiles(const std::vector<std::filesystem::path>& sources,
                    const std::filesystem::path& dest, const ProgressCallback& progress,
                    ExistingDestination existing) {
    if (sources.empty()) return false;
    // Never onto one of its sources (a hard link too), a folder or a device.
    for (const auto& source : sources) GuardOutput(dest, {source});
    if (progress) progress(0);
    const std::size_t count = sources.size();
    std::string_view line;

    // The first source's header, from its HEADER line to its MEASUREMENTS line.
    std::string header;
    {
        LineReader in(sources.front());
        bool found = false;
        while (in.Next(line)) {
            if (LineContains(line, kHeaderMark)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        header.append(line).append("\r\n");
        while (in.Next(line)) {
            header.append(line).append("\r\n");
            if (LineContains(line, kMeasurementsMark)) break;
        }
    }

    // Each source is read once to learn what it gives (read side by side on the cores); this
    // thread writes each one at its place as soon as the ones before it have been read.
    SafeFileWriter writer(dest);
    writer.WriteAt(0, header);
    if (progress) progress(Percent(1, count + 1));
    std::vector<SourcePlan> plans(count);
    std::uint64_t place = header.size();
    PartsOptions options;
    options.done = [&](std::size_t i) {
        place = WriteSource(writer, sources[i], plans[i], i + 1 == count, place);
        if (progress) progress(Percent(i + 2, count + 1));
    };
    RunParts(
        count, [&](std::size_t i, const PartStop&) { plans[i] = SourceScanner(sources[i]).Scan(); },
        options);
    if (existing == ExistingDestination::Keep) {
        writer.CommitWithoutReplacing();
    } else {
        writer.Commit();
    }
    return true;
}

}  // namespace kvo
