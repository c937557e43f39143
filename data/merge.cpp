#include "data/merge.h"

#include <algorithm>
#include <cstring>

#include "common/rounding.h"
#include "common/safe_file.h"
#include "data/line_reader.h"
#include "data/measurement_store.h"

namespace kvo {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int Percent(std::size_t done, std::size_t total) {
    return static_cast<int>(RoundHalfEven(100.0 * static_cast<double>(done) / static_cast<double>(total)));
}

}  // namespace

void SortMergeList(std::vector<std::filesystem::path>& sources) {
    std::stable_sort(sources.begin(), sources.end(),
                     [](const std::filesystem::path& a, const std::filesystem::path& b) {
                         const std::string sa = a.string(), sb = b.string();
                         return std::lexicographical_compare(
                             sa.begin(), sa.end(), sb.begin(), sb.end(),
                             [](char x, char y) {
                                 return static_cast<unsigned char>(Lower(x)) <
                                        static_cast<unsigned char>(Lower(y));
                             });
                     });
}

std::filesystem::path MergeDestinationName(const std::filesystem::path& destDir,
                                           const std::filesystem::path& lastSource) {
    return destDir / (lastSource.stem().string() + "_all.kvo");
}

bool MergeDataFiles(const std::vector<std::filesystem::path>& sources,
                    const std::filesystem::path& dest, const ProgressCallback& progress) {
    if (sources.empty()) return false;
    if (progress) progress(0);
    const std::size_t count = sources.size();
    std::string_view line;

    // The first source's header, from its HEADER line to its MEASUREMENTS line.
    std::vector<std::string> header;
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
        header.emplace_back(line);
        while (in.Next(line)) {
            header.emplace_back(line);
            if (LineContains(line, kMeasurementsMark)) break;
        }
    }

    SafeFileWriter writer(dest);
    BufferedOutput out(writer);
    for (const auto& h : header) out.Line(h);
    if (progress) progress(Percent(1, count + 1));

    for (std::size_t i = 0; i < count; ++i) {
        LineReader in(sources[i]);
        while (in.Next(line)) {
            if (LineContains(line, kMeasurementsMark)) break;
        }
        bool wroteAny = false, lastBlank = false;
        while (in.Next(line)) {
            const bool end = LineContains(line, kEndMark);
            if (line != kEndMark) {
                out.Line(line);
                wroteAny = true;
                lastBlank = line.empty();
            }
            if (end) break;
        }
        // One separator between the blocks of two sources: none after a source that gave no
        // block or already ended with one, so the block structure stays aligned.
        if (i + 1 == count) {
            out.Line(kEndMark);
        } else if (wroteAny && !lastBlank) {
            out.Line(std::string_view{});
        }
        if (progress) progress(Percent(i + 2, count + 1));
    }
    out.Flush();
    writer.Commit();
    return true;
}

}  // namespace kvo
