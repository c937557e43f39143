#include "flows/flow_outcome.h"

namespace kvo {

std::string_view OutcomeMessage(FlowOutcome outcome) {
    switch (outcome) {
        case FlowOutcome::ConnectionFailed:
            return "Connexion Failed !";
        case FlowOutcome::MemoryReader:
            return "Memory Reader Detected. Cannot Proceed.";
        case FlowOutcome::NotEnoughMeasurements:
            return "Not enough measurements !";
        case FlowOutcome::MemoryEmpty:
            return "The probe memory is empty !";
        case FlowOutcome::InvalidFile:
            return "Fichier invalide";
        case FlowOutcome::ReadDamaged:
            return "The data read are damaged: fewer than half of the measurements could be kept. "
                   "Nothing was changed; read the probe again.";
        case FlowOutcome::IntervalNotEnough:
            return "Not enough measurements in the selected interval.";
        case FlowOutcome::IntervalEmpty:
            return "There are no measurement in the selected interval.";
        case FlowOutcome::CommunicationFailure:
            return "Communication failure";
        case FlowOutcome::Initialized:
            return "Initialization successful.\n\rPlease disconnect the probe.";
        case FlowOutcome::InitializationFailed:
            return "Initialization failed.\n\rPlease try again.";
        case FlowOutcome::ModemCannotTransfer:
            return "The modem link cannot transfer the probe parameters. Choose the USB or the "
                   "RS232 link in Communications.";
        case FlowOutcome::Loaded:
        case FlowOutcome::Done:
        case FlowOutcome::Cancelled:
            return {};
    }
    return {};
}

}  // namespace kvo
