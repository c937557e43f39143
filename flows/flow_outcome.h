#pragma once
// How a probe flow ended, and the message each ending shows.

#include <string_view>

namespace kvo {

enum class FlowOutcome {
    Loaded,                 // a read: the data were read, converted and loaded
    Done,                   // a command: it ran
    ConnectionFailed,       // "Connexion Failed !"
    MemoryReader,           // "Memory Reader Detected. Cannot Proceed."
    NotEnoughMeasurements,  // "Not enough measurements !"
    MemoryEmpty,            // "The probe memory is empty !"
    Cancelled,              // the user cancelled the transfer; no file changed
    InvalidFile,            // "Fichier invalide": the converted file did not load
    ReadDamaged,            // fewer than half of the announced measurements could be kept
    IntervalNotEnough,      // "Not enough measurements in the selected interval."
    IntervalEmpty,          // "There are no measurement in the selected interval."
    CommunicationFailure,   // "Communication failure": the probe did not confirm an erase
    Initialized,            // "Initialization successful." and the acquisition started
    InitializationFailed,   // "Initialization failed.": the header read back differs
    ModemCannotTransfer,    // the modem link cannot carry the parameter block
    ResumeRefused,          // an interrupted read cannot be resumed: a full read is needed
};

// Whose words an outcome is told in: each program keeps its own.
enum class ProbeModel { Qpx204, Tern3 };

// The message the outcome shows in the program of `model` (Windows-1252): "Connexion Failed !"
// in kvo, "Echec de connexion !" in tern3...; empty for Loaded, Done, Cancelled and the
// outcomes the program never meets.
std::string_view OutcomeMessage(FlowOutcome outcome, ProbeModel model = ProbeModel::Qpx204);

}  // namespace kvo
