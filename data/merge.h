#pragma once
// Merging complete data files, typically successive reads of one probe, into one data file:
// the header of the first source, then the measurement blocks of every source in list order.

#include <filesystem>
#include <string>
#include <vector>

#include "common/progress.h"

namespace kvo {

// The merge order: by full path, ignoring letter case (ASCII), duplicates kept; stable.
void SortMergeList(std::vector<std::filesystem::path>& sources);

// "<destDir>/<file name of the last source without extension>_all.kvo".
std::filesystem::path MergeDestinationName(const std::filesystem::path& destDir,
                                           const std::filesystem::path& lastSource);

// The files picked for a merge, taken in the order picked up to the first one without an END
// line (`invalid`, empty when every one has it); the files after that one are not looked at.
// Throws IoError when a file cannot be read.
struct MergePicks {
    std::vector<std::filesystem::path> taken;
    std::filesystem::path invalid;
};
MergePicks CheckMergePicks(const std::vector<std::filesystem::path>& picked);

enum class ExistingDestination { Replace, Keep };

// Writes the merged file `dest` from `sources` in the given order. False, and nothing written,
// when the first source has no HEADER line. Throws IoError; `dest` is only replaced by a
// complete file, and with Keep never: a file found there at the end (even one that appeared
// while the merge ran) makes it fail with "already exists".
bool MergeDataFiles(const std::vector<std::filesystem::path>& sources,
                    const std::filesystem::path& dest, const ProgressCallback& progress = {},
                    ExistingDestination existing = ExistingDestination::Replace);

}  // namespace kvo
