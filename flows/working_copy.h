#pragma once
// The working copy "meas.kvo" of the working directory and its backups meas1..meas9.kvo.
//
// A new working copy is always made beside it first, loaded, and only then put in its place,
// so that a read or an open that fails (a bad parameter block, a full disk, a killed process)
// leaves every file as it was. The previous working copy becomes meas1.kvo (the older ones
// shift up) when a read replaces it, and when it holds a read not yet saved: its only copy.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/message.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "flows/flow_outcome.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

// What a read gave: the measurements the probe announced, those that arrived in the dump and
// those the loader kept, and which were dropped first.
struct ReadReport {
    std::uint64_t announced = 0;
    std::uint64_t arrived = 0;
    std::uint64_t kept = 0;
    std::vector<std::uint64_t> firstDropped;  // measurement numbers, from 1
    // Every announced measurement arrived and was kept.
    bool Whole() const { return announced == arrived && arrived == kept; }
    // Fewer than half kept: the read is refused.
    bool MostlyLost() const { return kept * 2 < announced; }
    // A line per figure, then the first dropped measurements: for the windows, translatable...
    Message Summary() const;
    // ... and as "meas.log" and the tools keep it, in English.
    std::string Text() const;
};

class WorkingCopy {
  public:
    enum class Source { Read, File };

    explicit WorkingCopy(std::filesystem::path directory) : directory_(std::move(directory)) {}

    const std::filesystem::path& Directory() const { return directory_; }
    std::filesystem::path Path() const;
    std::filesystem::path DumpPath() const;
    // Where a new working copy is made and loaded before it takes the working copy's place.
    std::filesystem::path StagingPath() const;

    // Puts the complete, loaded file `staged` in place of the working copy, keeping the
    // previous one as meas1.kvo where the rule above says so. When the last rename fails, the
    // backups shift back: meas.kvo and meas1..meas9.kvo are exactly as before (IoError).
    void Replace(const std::filesystem::path& staged, Source source);
    // The last rename of Replace (a seam: tests make it fail).
    std::function<void(const std::filesystem::path&, const std::filesystem::path&,
                       std::error_code&)>
        renameIntoPlace = [](const std::filesystem::path& from, const std::filesystem::path& to,
                             std::error_code& ec) { std::filesystem::rename(from, to, ec); };
    // One read at a time in a working folder (the dump, the staged file and the backups are
    // shared): held until the lock goes. Throws Error ("Another read is using <folder>").
    std::unique_ptr<FolderLock> LockForRead() const;
    // The report of the last read (also kept as meas.log in the folder).
    const ReadReport& LastRead() const { return lastRead_; }
    void SetLastRead(ReadReport report) { lastRead_ = std::move(report); }
    std::filesystem::path LogPath() const;
    // The working copy was saved under a name of the user's: no longer the only copy.
    void MarkSaved() { unsavedRead_ = false; }
    bool HoldsUnsavedRead() const { return unsavedRead_; }

  private:
    std::filesystem::path directory_;
    bool unsavedRead_ = false;
    ReadReport lastRead_;
};

// Removes the staged file when it was not put in place.
class StagedFile {
  public:
    explicit StagedFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The end of every read: the raw memory dump converted into a staged data file, loaded into
// `store` and `block`, and only then put in place of the working copy. `announced`: the
// measurements the probe said it sends. The read's report goes to workingCopy.LastRead() and
// meas.log. InvalidFile when the loader refused the file, ReadDamaged when fewer than half of
// the announced measurements were kept (the working copy unchanged in both cases, the store
// empty), else Loaded. Throws IoError, ConversionError and the formulas' errors, with every
// file as it was.
FlowOutcome ConvertAndInstallRead(WorkingCopy& workingCopy, ParameterBlock& block,
                                  MeasurementStore& store, ReadingSink& sink,
                                  std::uint64_t announced);

}  // namespace kvo
