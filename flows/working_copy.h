#pragma once
// The working copy "meas.kvo" of the working directory and its backups meas1..meas9.kvo.
//
// A new working copy is always made beside it first, loaded, and only then put in its place,
// so that a read or an open that fails (a bad parameter block, a full disk, a killed process)
// leaves every file as it was. The previous working copy becomes meas1.kvo (the older ones
// shift up) when a read replaces it, and when it holds a read not yet saved: its only copy.

#include <filesystem>
#include <memory>

#include "common/file_system.h"
#include "common/progress.h"
#include "data/measurement_store.h"
#include "link/reading_progress.h"
#include "params/parameter_block.h"

namespace kvo {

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
    // previous one as meas1.kvo where the rule above says so.
    void Replace(const std::filesystem::path& staged, Source source);
    // One read at a time in a working folder (the dump, the staged file and the backups are
    // shared): held until the lock goes. Throws Error ("Another read is using <folder>").
    std::unique_ptr<FolderLock> LockForRead() const;
    // The working copy was saved under a name of the user's: no longer the only copy.
    void MarkSaved() { unsavedRead_ = false; }
    bool HoldsUnsavedRead() const { return unsavedRead_; }

  private:
    std::filesystem::path directory_;
    bool unsavedRead_ = false;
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
// `store` and `block`, and only then put in place of the working copy. False when the loader
// refused the file (the working copy then unchanged). Throws IoError, ConversionError and the
// formulas' errors, with every file as it was.
bool ConvertAndInstallRead(WorkingCopy& workingCopy, ParameterBlock& block, MeasurementStore& store,
                           ReadingSink& sink);

}  // namespace kvo
