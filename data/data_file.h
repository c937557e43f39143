#pragma once
// The two files a memory read leaves behind: the raw memory dump "meas.tmp" (records of N+1
// unit lines of 16 bytes) and the data file ".kvo" (HEADER, MEASUREMENTS, END), plus the
// nine generations of backups of the working copy.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/progress.h"
#include "common/text_fields.h"
#include "common/translatable.h"
#include "params/parameter_block.h"

namespace kvo {

// Bytes per unit line in the dump, and values per unit line in the data file.
inline constexpr int kUnitLineBytes = 16;

inline constexpr std::string_view kDumpFileName = "meas.tmp";
inline constexpr std::string_view kWorkingCopyName = "meas.kvo";
inline constexpr std::string_view kProcessingDataText =
    KVO_TR_NOOP("kvo::Reading", "Processing Data... Please Wait !");

struct DumpConversionResult {
    std::uint64_t records = 0;       // measurement blocks written
    std::uint64_t droppedBytes = 0;  // bytes of a trailing partial record, not converted
};

// Writes the data file `outPath` from the dump `dumpPath` and the master and sensor fields
// 0..N of `block`. Streams; the output replaces `outPath` only once it is complete.
// Throws ConversionError/Error for a bad N_SLAVES (before any file is opened) and IoError.
DumpConversionResult ConvertRawDump(const std::filesystem::path& dumpPath,
                                    const std::filesystem::path& outPath,
                                    const ParameterBlock& block,
                                    const ProgressCallback& progress = {});

// "meas.tmp" -> "meas.kvo" in the working directory.
DumpConversionResult ConvertRawDump(const std::filesystem::path& workingDirectory,
                                    const ParameterBlock& block,
                                    const ProgressCallback& progress = {});

// meas9.kvo deleted, meas8..meas1 shifted up by one, "meas.kvo" becomes meas1.kvo. Missing
// files are skipped and failures ignored; a rename never replaces an existing file.
// The moves RotateBackups made, so that they can be undone when what was to take the working
// copy's place does not get there: the renames in order, and meas9.kvo parked aside (removed
// by Finish, put back by Undo).
class BackupRotation {
  public:
    BackupRotation() = default;
    BackupRotation(BackupRotation&&) = default;
    BackupRotation& operator=(BackupRotation&&) = default;
    // Removes the parked meas9.kvo: the rotation stands.
    void Finish();
    // Every file back where it was, meas9.kvo too; best effort, in reverse order.
    void Undo();

  private:
    friend BackupRotation RotateBackupsUndoably(const std::filesystem::path& workingDirectory);
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> moves_;
    std::filesystem::path parked_, parkedFrom_;
};
BackupRotation RotateBackupsUndoably(const std::filesystem::path& workingDirectory);
void RotateBackups(const std::filesystem::path& workingDirectory);

// True when some line of the file contains "END". Throws IoError when it cannot be read.
bool HasEndMarker(const std::filesystem::path& path);

// The header value as written into the data file: ";", CR and LF become TAB so that the
// line stays parseable.
std::string HeaderValueText(std::string_view value);

}  // namespace kvo
