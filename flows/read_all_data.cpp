#include "flows/read_all_data.h"

#include "common/errors.h"
#include "flows/probe_bracket.h"

namespace kvo {

std::string NextMaintenanceText(std::string_view nextMaint, bool english) {
    static const char* const kEnglish[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    // Windows-1252 bytes.
    static const char* const kFrench[] = {"Janvier",
                                          "F\xE9vrier",
                                          "Mars",
                                          "Avril",
                                          "Mai",
                                          "Juin",
                                          "Juillet",
                                          "Ao\xFBt",
                                          "Septembre",
                                          "Octobre",
                                          "Novembre",
                                          "D\xE9"
                                          "cembre"};
    if (nextMaint.size() != 7 || nextMaint[2] != '/') return {};
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) {
        if (nextMaint[i] < '0' || nextMaint[i] > '9') return {};
    }
    const int month = (nextMaint[0] - '0') * 10 + (nextMaint[1] - '0');
    if (month < 1 || month > 12) return {};
    return std::string(english ? kEnglish[month - 1] : kFrench[month - 1]) + " " +
           std::string(nextMaint.substr(3));
}

namespace {

// The memory into the raw memory dump, with the reading window's Cancel and time left shown.
bool ReadMemoryWithProgress(ProbeLink& link, const WorkingCopy& workingCopy, Memory memory,
                            int counter, int sensors, ReadingSink& sink, const CancelCheck& abort) {
    sink.EnableCancel(true);
    sink.ShowTimeLeft(true);
    sink.SetTimeLeft("...");
    const bool ok = link.ReadMemory(memory, counter, sensors, workingCopy.DumpPath(), sink, abort);
    sink.ShowTimeLeft(false);
    sink.EnableCancel(false);
    return ok;
}

}  // namespace

ReadAllDataResult ReadAllData(ProbeLink& link, WorkingCopy& workingCopy,
                              const ReadAllDataRequest& request, ParameterBlock& block,
                              MeasurementStore& store, ReadingSink& sink,
                              const CancelCheck& abort) {
    ReadAllDataResult result;
    const auto lock = workingCopy.LockForRead();
    ProbeBracket bracket(link, KindCheckFor(request.memory));
    if (!bracket.Ready()) {
        result.outcome = bracket.Status();
        return result;
    }
    sink.SetOperation(kReadingProbeText);
    if (!link.ReadParameters(request.memory, /*withVersion=*/true, result.parameters, block)) {
        // Nothing is read or converted on the strength of a parameter block that did not arrive.
        throw IoError("The probe's parameter block could not be read");
    }
    result.counter = result.parameters.Counter(request.memory);
    sink.SetNextMaintenance(NextMaintenanceText(block.Field(0, 8), request.englishMonths));

    const bool readOk = result.counter >= 2 &&
                        ReadMemoryWithProgress(link, workingCopy, request.memory, result.counter,
                                               block.SensorCount(), sink, abort);
    bracket.Close();

    if (result.counter == 1) {
        result.outcome = FlowOutcome::NotEnoughMeasurements;
    } else if (result.counter <= 0) {
        result.outcome = FlowOutcome::MemoryEmpty;
    } else if (!readOk) {
        result.outcome = FlowOutcome::Cancelled;
    } else {
        result.outcome = ConvertAndInstallRead(workingCopy, block, store, sink,
                                               static_cast<std::uint64_t>(result.counter));
    }
    return result;
}

}  // namespace kvo
