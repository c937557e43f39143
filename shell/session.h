#pragma once
// The session of the current data file: the working copy "meas.kvo" and the store and
// parameter block loaded from it, whether it was saved, and the file commands on it.

#include <filesystem>
#include <string>

#include "common/message.h"
#include "data/measurement_store.h"
#include "flows/working_copy.h"
#include "link/probe_link.h"
#include "params/parameter_block.h"

namespace kvo {

enum class SessionState { NoData, Unsaved, Saved };

class Session {
  public:
    Session(std::filesystem::path workingDirectory, ParameterBlock& block, MeasurementStore& store)
        : workingCopy_(std::move(workingDirectory)), block_(block), store_(store) {}

    SessionState State() const { return state_; }
    void SetState(SessionState s) { state_ = s; }
    const std::filesystem::path& WorkingDirectory() const { return workingCopy_.Directory(); }
    std::filesystem::path WorkingCopyPath() const { return workingCopy_.Path(); }
    // The working copy and its backups, as the reads replace them.
    kvo::WorkingCopy& Working() { return workingCopy_; }
    // The caption's file: the opened or saved path; empty after a read.
    const std::filesystem::path& CurrentFile() const { return currentFile_; }
    std::string Caption() const;
    // What the last probe read reported (version, both counters); the master General page
    // shows it.
    ProbeParameters probe;

    // No data: the store emptied (its memory given back); never asks anything.
    void FermerSession();
    // Opens `fichier` as the session: a writable copy of it (when it is the working copy
    // itself, through meas.bak) is loaded and then becomes the working copy, keeping a read not
    // yet saved as meas1.kvo. False when the loader refuses it ("Invalid file"); every file then
    // stays as it was. Throws IoError and ConversionError.
    bool OuvrirSession(const std::filesystem::path& fichier, bool controle);
    // Why the last OuvrirSession was refused.
    const Message& RefusalReason() const { return refusal_; }
    // What the last open left out, to be said (the last block cut by the end of the file).
    bool LastBlockCut() const { return lastBlockCut_; }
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
    kvo::WorkingCopy workingCopy_;
    ParameterBlock& block_;
    MeasurementStore& store_;
    SessionState state_ = SessionState::NoData;
    std::filesystem::path currentFile_;
    Message refusal_;
    bool lastBlockCut_ = false;
};

}  // namespace kvo
