#include "shell/session.h"

#include <fstream>

#include "common/errors.h"
#include "common/safe_file.h"
#include "data/data_file.h"
#include "data/load_data_file.h"
#include "shell/print_layout.h"
#include "shell/startup.h"

namespace kvo {

namespace {

void CopyFileSafely(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw IoError("Cannot open file " + from.string());
    SafeFileWriter out(to);
    std::vector<char> buf(1 << 20);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        if (in.gcount() > 0)
            out.Write(std::string_view(buf.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) throw IoError("Cannot read file " + from.string());
    out.Commit();
}

}  // namespace

std::string Session::Caption() const {
    std::string c(kProgramCaption);
    if (state_ != SessionState::NoData && !currentFile_.empty()) c += " - " + currentFile_.string();
    return c;
}

void Session::FermerSession() {
    state_ = SessionState::NoData;
    currentFile_.clear();
    store_.ReleaseMemory();
}

bool Session::OuvrirSession(const std::filesystem::path& fichier, bool controle) {
    // The staged copy, the backups and meas.kvo are those a read uses.
    const auto lock = workingCopy_.LockForRead();
    std::filesystem::path source = fichier;
    const auto working = WorkingCopyPath();
    if (fichier == working) {
        // Opening the working copy itself: keep it as meas.bak and copy it back from there.
        source = WorkingDirectory() / "meas.bak";
        std::error_code ec;
        std::filesystem::remove(source, ec);
        CopyFileSafely(working, source);
    }
    // The copy is loaded beside the working copy and replaces it only once loaded; the user's
    // file is not touched.
    StagedFile staged(workingCopy_.StagingPath());
    CopyFileSafely(source, staged.Path());
    std::error_code ec;
    std::filesystem::permissions(
        staged.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::add, ec);
    const LoadOutcome outcome = LoadDataFile(staged.Path(), controle, store_, block_);
    refusal_ = outcome.reason;
    lastBlockCut_ = outcome.lastBlockCut;
    if (outcome.result != LoadResult::Loaded) return false;
    workingCopy_.Replace(staged.Path(), kvo::WorkingCopy::Source::File);
    probe.internalCount = static_cast<int>(store_.Count());
    state_ = SessionState::Unsaved;
    currentFile_ = fichier;
    return true;
}

void Session::ReadLoaded(std::size_t /*count*/) {
    state_ = SessionState::Unsaved;
    currentFile_.clear();
}

std::string Session::ProposedSaveName(const std::string& dialogFileName) const {
    return ProposedResultsName(dialogFileName, block_.Field(0, master_field::kProbeNumber), ".kvo");
}

void Session::CopyWorkingCopyTo(const std::filesystem::path& dest) const {
    // The working copy is replaced by the next read: saving onto it would keep nothing.
    GuardOutput(dest, {WorkingCopyPath()});
    CopyFileSafely(WorkingCopyPath(), dest);
}

void Session::SaveAs(const std::filesystem::path& dest) {
    const auto working = WorkingCopyPath();
    // Refused before the working copy gains its END line.
    GuardOutput(dest, {working});
    if (!HasEndMarker(working)) {
        std::ofstream out(working, std::ios::binary | std::ios::app);
        out << "END\r\n";
        if (!out) throw IoError("Cannot write file " + working.string());
    }
    CopyFileSafely(working, dest);
    workingCopy_.MarkSaved();
    state_ = SessionState::Saved;
    currentFile_ = dest;
}

void Session::SaveUnchanged(const std::filesystem::path& dest) {
    CopyWorkingCopyTo(dest);
    workingCopy_.MarkSaved();
}

}  // namespace kvo
