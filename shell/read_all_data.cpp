/*
 * Runs a complete read of a probe, from connecting to loading the converted measurements.
 * ReadAllData reads the parameter block first, because its counter and sensor count govern the
 * memory read, then disconnects and works on files alone. Expected endings come back as a
 * ReadOutcome, while a missing parameter block is thrown; Bracket closes the connection on both
 * paths. The two text helpers turn the outcome and the maintenance date into words for display.
 */
#include "shell/read_all_data.h"

#include "common/errors.h"
#include "data/data_file.h"
#include "data/load_data_file.h"

namespace kvo {

namespace {

// Disconnects when the flow leaves early, also by an exception.
class Bracket {
public:
    explicit Bracket(ProbeLink& link) : link_(link) {}
    ~Bracket() {
        if (connected_) {
            // An exception leaving a destructor during unwinding would end the program, so a
            // failing disconnect is swallowed here.
            try {
                link_.Disconnect();
            } catch (...) {
            }
        }
    }
    void Connected() { connected_ = true; }
    bool Disconnect() {
        // Cleared before the call, so the destructor does not disconnect a second time even if
        // this one throws.
        connected_ = false;
        return link_.Disconnect();
    }

private:
    ProbeLink& link_;
    bool connected_ = false;
};

}  // namespace

std::string_view ReadOutcomeMessage(ReadOutcome outcome) {
    switch (outcome) {
        case ReadOutcome::ConnectionFailed: return "Connexion Failed !";
        case ReadOutcome::MemoryReader: return "Memory Reader Detected. Cannot Proceed.";
        case ReadOutcome::NotEnoughMeasurements: return "Not enough measurements !";
        case ReadOutcome::MemoryEmpty: return "The probe memory is empty !";
        case ReadOutcome::InvalidFile: return "Fichier invalide";
        case ReadOutcome::Loaded:
        case ReadOutcome::Cancelled: return {};
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::string NextMaintenanceText(std::string_view nextMaint, bool english) {
    // Both tables are indexed by month - 1. The French December is two literals because a hex
    // escape takes every hex digit that follows, and "c" and "e" would be swallowed into \xE9.
    static const char* const kEnglish[] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
    // Windows-1252 bytes.
    static const char* const kFrench[] = {"Janvier", "F\xE9vrier", "Mars",      "Avril",
                                          "Mai",     "Juin",       "Juillet",   "Ao\xFBt",
                                          "Septembre", "Octobre",  "Novembre",  "D\xE9" "cembre"};
    // The length is tested first, so the fixed indexes below stay in range. The month is checked
    // against 1 to 12, the year only for being digits: "03/2027" gives month 3, entry 2, "March
    // 2027", and "13/2027" gives nothing.
    if (nextMaint.size() != 7 || nextMaint[2] != '/') return {};
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) {
        if (nextMaint[i] < '0' || nextMaint[i] > '9') return {};
    }
    const int month = (nextMaint[0] - '0') * 10 + (nextMaint[1] - '0');
    if (month < 1 || month > 12) return {};
    return std::string(english ? kEnglish[month - 1] : kFrench[month - 1]) + " " +
           std::string(nextMaint.substr(3));
}

ReadAllDataResult ReadAllData(ProbeLink& link, const ReadAllDataRequest& request,
                              ParameterBlock& block, MeasurementStore& store, ReadingSink& sink,
                              const CancelCheck& abort) {
    ReadAllDataResult result;
    Bracket bracket(link);
    if (!link.Connect()) {
        // The bracket is not armed yet, so its destructor will not disconnect; this branch has to
        // let go of the link itself.
        link.Release();  // nothing stays open on a device that may not even be ours
        result.outcome = ReadOutcome::ConnectionFailed;
        return result;
    }
    bracket.Connected();
    // Only a read of the internal memory asks for the kind; the external one goes ahead whatever
    // is attached.
    if (request.memory == 0 && link.ReadKind() == 1) {
        bracket.Disconnect();
        result.outcome = ReadOutcome::MemoryReader;
        return result;
    }
    sink.SetOperation(kReadingProbeText);
    if (!link.ReadParameters(request.memory, /*withVersion=*/true, result.parameters, block)) {
        // Nothing is read or converted on the strength of a parameter block that did not arrive.
        throw IoError("The probe's parameter block could not be read");
    }
    result.counter = request.memory == 0 ? result.parameters.internalCount
                                         : result.parameters.externalCount;
    // Must follow ReadParameters, which fills the block this field comes from.
    sink.SetNextMaintenance(NextMaintenanceText(block.Field(0, 8), request.englishMonths));

    bool readOk = false;
    // Fewer than two measurements are not worth a transfer; readOk then stays false, and the
    // counter tests below decide the outcome before it is looked at.
    if (result.counter >= 2) {
        sink.EnableCancel(true);
        sink.ShowTimeLeft(true);
        sink.SetTimeLeft("...");
        readOk = link.ReadMemory(request.memory, result.counter, block.SensorCount(),
                                 request.workingDirectory / kDumpFileName, sink, abort);
        sink.ShowTimeLeft(false);
        sink.EnableCancel(false);
    }
    // The rest needs only the dump file, so the probe is let go before the conversion.
    bracket.Disconnect();

    if (result.counter == 1) {
        result.outcome = ReadOutcome::NotEnoughMeasurements;
        return result;
    }
    if (result.counter <= 0) {
        result.outcome = ReadOutcome::MemoryEmpty;
        return result;
    }
    // With the counter at 2 or more here, false can only come from ReadMemory itself.
    if (!readOk) {
        result.outcome = ReadOutcome::Cancelled;
        return result;
    }
    // Only a completed read gets this far, so a short, empty or cancelled one leaves the backups
    // unrotated.
    RotateBackups(request.workingDirectory);
    sink.SetOperation(kProcessingDataText);
    ConvertRawDump(request.workingDirectory, block, [&](int p) { sink.SetProgress(p); });
    // The store is filled from the converted working copy rather than from the raw dump.
    const LoadOutcome loaded =
        LoadDataFile(request.workingDirectory / kWorkingCopyName, true, store, block);
    result.outcome = loaded.result == LoadResult::Loaded ? ReadOutcome::Loaded : ReadOutcome::InvalidFile;
    return result;
}

}  // namespace kvo
