#pragma once
// "Read All Data" without windows: from the probe to a loaded data file. The main window shows
// the reading window and the outcome's message; the command-line tool prints them.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/progress.h"
#include "data/measurement_store.h"
#include "link/probe_link.h"
#include "params/parameter_block.h"

namespace kvo {

enum class ReadOutcome {
    Loaded,                 // the memory was read, converted and loaded
    ConnectionFailed,       // "Connexion Failed !"
    MemoryReader,           // "Memory Reader Detected. Cannot Proceed."
    NotEnoughMeasurements,  // "Not enough measurements !"
    MemoryEmpty,            // "The probe memory is empty !"
    Cancelled,              // the user cancelled the memory read; nothing changed
    InvalidFile,            // "Fichier invalide": the converted file did not load
};

// The message the outcome shows; empty for Loaded and Cancelled.
std::string_view ReadOutcomeMessage(ReadOutcome outcome);

struct ReadAllDataResult {
    ReadOutcome outcome = ReadOutcome::ConnectionFailed;
    ProbeParameters parameters;
    int counter = 0;  // the counter of the memory read
};

struct ReadAllDataRequest {
    int memory = 0;  // 0 internal (probe menu), 1 external (memory menu: no kind check)
    std::filesystem::path workingDirectory;
    bool englishMonths = true;
};

// Runs the flow. The link is always disconnected at the end, also when an error escapes
// (file errors, a bad parameter block), which the caller reports.
ReadAllDataResult ReadAllData(ProbeLink& link, const ReadAllDataRequest& request,
                              ParameterBlock& block, MeasurementStore& store, ReadingSink& sink,
                              const CancelCheck& abort);

// "March 2027" (or "Mars 2027") for a NEXT_MAINT of "03/2027"; empty for anything else.
std::string NextMaintenanceText(std::string_view nextMaint, bool english);

}  // namespace kvo
