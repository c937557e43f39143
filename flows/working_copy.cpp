#include "flows/working_copy.h"

#include "common/errors.h"
#include "data/data_file.h"
#include "data/load_data_file.h"

namespace kvo {

std::filesystem::path WorkingCopy::Path() const {
    return directory_ / kWorkingCopyName;
}
std::filesystem::path WorkingCopy::DumpPath() const {
    return directory_ / kDumpFileName;
}
std::filesystem::path WorkingCopy::StagingPath() const {
    return directory_ / "meas.new";
}

std::unique_ptr<FolderLock> WorkingCopy::LockForRead() const {
    auto lock = std::make_unique<FolderLock>(directory_);
    if (!lock->Held()) throw Error("Another read is using " + directory_.string());
    return lock;
}

void WorkingCopy::Replace(const std::filesystem::path& staged, Source source) {
    if (source == Source::Read || unsavedRead_) RotateBackups(directory_);
    std::error_code ec;
    std::filesystem::rename(staged, Path(), ec);
    if (ec) throw IoError("Cannot rename " + staged.string() + ": " + ec.message());
    unsavedRead_ = source == Source::Read;
}

StagedFile::~StagedFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

bool ConvertAndInstallRead(WorkingCopy& workingCopy, ParameterBlock& block, MeasurementStore& store,
                           ReadingSink& sink) {
    StagedFile staged(workingCopy.StagingPath());
    sink.SetOperation(kProcessingDataText);
    ConvertRawDump(workingCopy.DumpPath(), staged.Path(), block,
                   [&](int p) { sink.SetProgress(p); });
    if (LoadDataFile(staged.Path(), true, store, block).result != LoadResult::Loaded) return false;
    workingCopy.Replace(staged.Path(), WorkingCopy::Source::Read);
    return true;
}

}  // namespace kvo
