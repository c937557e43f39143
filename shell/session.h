#pragma once
// The session of the current data file: the working copy "meas.kvo" and the store and
// parameter block loaded from it, whether it was saved, and the file commands on it.

#include <filesystem>
#include <string>

#include "data/measurement_store.h"
#include "params/parameter_block.h"

namespace kvo {

enum class SessionState { NoData, Unsaved, Saved };

class Session {
public:
    Session(std::filesystem::path workingDirectory, ParameterBlock& block, MeasurementStore& store)
        : workingDirectory_(std::move(workingDirectory)), block_(block), store_(store) {}

    SessionState State() const { return state_; }
    void SetState(SessionState s) { state_ = s; }
    const std::filesystem::path& WorkingDirectory() const { return workingDirectory_; }
    std::filesystem::path WorkingCopy() const;
    // The caption's file: the opened or saved path; empty after a read.
    const std::filesystem::path& CurrentFile() const { return currentFile_; }
    std::string Caption() const;
    int internalCount = 0;
    int externalCount = 0;
    std::string version;

    // No data: the store emptied (its memory given back); never asks anything.
    void FermerSession();
    // Opens `fichier` as the session: the working copy becomes a writable copy of it (when it
    // is the working copy itself, through meas.bak so nothing is lost), then it is loaded.
    // False when the loader refuses it ("Invalid file"). Throws IoError and ConversionError.
    bool OuvrirSession(const std::filesystem::path& fichier, bool controle);
    // After a read: the working copy was written and loaded.
    void ReadLoaded(std::size_t count);

    // "results_" + #PROBE + ".kvo" in the folder of the dialog's current file name.
    std::string ProposedSaveName(const std::string& dialogFileName) const;
    // Save As: "END" appended to the working copy when no line holds it, then copied out.
    void SaveAs(const std::filesystem::path& dest);
    // The exit prompt's save: the working copy copied out unchanged.
    void SaveUnchanged(const std::filesystem::path& dest);

private:
    void CopyWorkingCopyTo(const std::filesystem::path& dest) const;
    std::filesystem::path workingDirectory_;
    ParameterBlock& block_;
    MeasurementStore& store_;
    SessionState state_ = SessionState::NoData;
    std::filesystem::path currentFile_;
};

}  // namespace kvo
