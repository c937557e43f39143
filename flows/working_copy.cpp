/*
 * Turns a raw memory dump into the folder's working data file without risking the one already
 * there. The new file is made under a staging name, loaded as a test, measured against what the
 * probe announced, and renamed into place last. Before the rename the previous file moves into the
 * backups if it must be kept, and that shift is undone when the rename fails. Callers take the
 * folder lock before they write the dump, since all these file names are shared.
 */
#include "flows/working_copy.h"

#include "common/errors.h"
#include "common/safe_file.h"
#include "data/data_file.h"
#include "data/load_data_file.h"

namespace kvo {

std::filesystem::path WorkingCopy::Path() const {
    return directory_ / kWorkingCopyName;
}
std::filesystem::path WorkingCopy::DumpPath() const {
    return directory_ / kDumpFileName;
}
// In the same folder as the working copy, so that the last step is a plain rename and not a move
// between file systems.
std::filesystem::path WorkingCopy::StagingPath() const {
    return directory_ / "meas.new";
}

std::unique_ptr<FolderLock> WorkingCopy::LockForRead() const {
    auto lock = std::make_unique<FolderLock>(directory_);
    // Asked first, so that a folder busy with another read gets its own message and not that of an
    // unusable folder.
    if (lock->HeldElsewhere()) throw Error("Another read is using " + directory_.string());
    if (!lock->Held()) {
        throw IoError("Cannot use the working folder " + directory_.string() + ": " +
                      SystemErrorText(lock->Error()));
    }
    return lock;
}

// A read always shifts the backups; a file does so only over an unsaved read. Example: read A,
// then open B: A becomes meas1.kvo. Open C next and B is overwritten, since it came from a file.
void WorkingCopy::Replace(const std::filesystem::path& staged, Source source) {
    std::error_code ec;
    BackupRotation rotation;
    if (source == Source::Read || unsavedRead_) {
        rotation = RotateBackupsUndoably(directory_);
        // A backup that could not be moved (meas9.kvo in use, a folder in its place) stops the
        // shift: the working copy would then be lost under the new one.
        if (std::filesystem::exists(Path(), ec)) {
            rotation.Undo();
            throw IoError("Cannot keep the previous data as meas1.kvo in " + directory_.string() +
                          " (a backup meas1..meas9.kvo cannot be moved): nothing was changed");
        }
    }
    renameIntoPlace(staged, Path(), ec);
    if (ec) {
        rotation.Undo();  // meas.kvo and its backups as they were
        throw IoError("Cannot rename " + staged.string() + " to " + Path().string() + ": " +
                      ec.message() + "; the previous data are kept as they were");
    }
    rotation.Finish();
    // Set last, so that a failed replacement still counts the old copy as unsaved.
    unsavedRead_ = source == Source::Read;
}

// The error code keeps the destructor from throwing. After a successful rename the path is gone
// and the removal does nothing.
StagedFile::~StagedFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

Message ReadReport::Summary() const {
    Message text(KVO_TR_NOOP("kvo::Messages",
                             "Measurements announced by the probe: %1\n"
                             "Measurements received: %2\n"
                             "Measurements kept: %3\n"),
                 {announced, arrived, kept});
    if (firstDropped.empty()) return text;
    std::string list;
    for (std::size_t i = 0; i < firstDropped.size(); ++i) {
        list += (i > 0 ? ", " : "") + std::to_string(firstDropped[i]);
    }
    // The three figures go in as %1, so the list, such as "3, 7, 8", becomes the line after them.
    return Message(KVO_TR_NOOP("kvo::Messages",
                               "%1First measurements dropped (impossible date or value): %2\n"),
                   {text, list});
}

std::string ReadReport::Text() const {
    return Summary().English();
}

std::filesystem::path WorkingCopy::LogPath() const {
    return directory_ / "meas.log";
}

FlowOutcome ConvertAndInstallRead(WorkingCopy& workingCopy, ParameterBlock& block,
                                  MeasurementStore& store, ReadingSink& sink,
                                  std::uint64_t announced) {
    StagedFile staged(workingCopy.StagingPath());
    sink.SetOperation(kProcessingDataText);
    const DumpConversionResult converted = ConvertRawDump(
        workingCopy.DumpPath(), staged.Path(), block, [&](int p) { sink.SetProgress(p); });
    const LoadOutcome loaded = LoadDataFile(staged.Path(), true, store, block);
    // Leaves before the report is made: meas.log and LastRead() still describe an earlier read.
    if (loaded.result != LoadResult::Loaded) return FlowOutcome::InvalidFile;
    ReadReport report;
    report.announced = announced;
    report.arrived = converted.records;
    report.kept = store.Count();
    // The loader counts from 0, the report from 1: index 0 is shown as measurement 1.
    for (const std::uint64_t b : loaded.firstDropped) report.firstDropped.push_back(b + 1);
    // Written before the verdict, so a refused read leaves its figures in the log too.
    WriteFileSafely(workingCopy.LogPath(), report.Text());
    // Worked out before the report is moved away. With 100 announced, 49 kept is refused (98 <
    // 100) and 50 is accepted.
    const bool damaged = report.MostlyLost();
    workingCopy.SetLastRead(std::move(report));
    if (damaged) {
        // The load has already filled the store, so the refused measurements are taken out again.
        store.ClearStore();
        return FlowOutcome::ReadDamaged;
    }
    workingCopy.Replace(staged.Path(), WorkingCopy::Source::Read);
    return FlowOutcome::Loaded;
}

}  // namespace kvo
