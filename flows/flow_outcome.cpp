/*
 * Turns the way a probe flow ended into the text to show for it. The model is looked at first:
 * Tern3 gets its own short list of French texts, while the other model's texts are marked for
 * translation under one context. Both lists return views of string literals, so a result stays
 * valid for the whole run and nothing has to be freed.
 */
#include "flows/flow_outcome.h"

#include "common/translatable.h"

namespace kvo {

namespace {

// tern3's words, its own language (French) built in.
std::string_view Tern3Message(FlowOutcome outcome) {
    switch (outcome) {
        case FlowOutcome::ConnectionFailed:
            return "Echec de connexion !";
        case FlowOutcome::MemoryEmpty:
            // Windows-1252 byte for the accented e. A hex escape swallows every hex digit after
            // it, so a following letter a to f would need the literal split there.
            return "La m\xE9moire est vide !";
        case FlowOutcome::Initialized:
            return "Initialisation r\xE9ussie";
        case FlowOutcome::InitializationFailed:
            return "Erreur d'initialization";
        case FlowOutcome::CommunicationFailure:
            return "La sonde ne r\xE9pond plus";
        // Outcomes without French words, such as MemoryReader, come back empty just as Loaded
        // does, so empty text alone does not mean success.
        default:
            return {};
    }
}

}  // namespace

std::string_view OutcomeMessage(FlowOutcome outcome, ProbeModel model) {
    if (model == ProbeModel::Tern3) return Tern3Message(outcome);
    switch (outcome) {
        case FlowOutcome::ConnectionFailed:
            return KVO_TR_NOOP("kvo::Outcome", "Connexion Failed !");
        case FlowOutcome::MemoryReader:
            return KVO_TR_NOOP("kvo::Outcome", "Memory Reader Detected. Cannot Proceed.");
        case FlowOutcome::NotEnoughMeasurements:
            return KVO_TR_NOOP("kvo::Outcome", "Not enough measurements !");
        case FlowOutcome::MemoryEmpty:
            return KVO_TR_NOOP("kvo::Outcome", "The probe memory is empty !");
        case FlowOutcome::InvalidFile:
            return KVO_TR_NOOP("kvo::Outcome", "Fichier invalide");
        case FlowOutcome::ReadDamaged:
            // The pieces are joined as they stand; the space ending the first keeps "kept." and
            // "Nothing" apart.
            return KVO_TR_NOOP(
                "kvo::Outcome",
                "The data read are damaged: fewer than half of the measurements could be kept. "
                "Nothing was changed; read the probe again.");
        case FlowOutcome::IntervalNotEnough:
            return KVO_TR_NOOP("kvo::Outcome", "Not enough measurements in the selected interval.");
        case FlowOutcome::IntervalEmpty:
            return KVO_TR_NOOP("kvo::Outcome",
                               "There are no measurement in the selected interval.");
        case FlowOutcome::CommunicationFailure:
            return KVO_TR_NOOP("kvo::Outcome", "Communication failure");
        case FlowOutcome::Initialized:
            return KVO_TR_NOOP("kvo::Outcome",
                               "Initialization successful.\n\rPlease disconnect the probe.");
        case FlowOutcome::InitializationFailed:
            return KVO_TR_NOOP("kvo::Outcome", "Initialization failed.\n\rPlease try again.");
        case FlowOutcome::ModemCannotTransfer:
            return KVO_TR_NOOP(
                "kvo::Outcome",
                "The modem link cannot transfer the probe parameters. Choose the USB or the "
                "RS232 link in Communications.");
        case FlowOutcome::ResumeRefused:
            return KVO_TR_NOOP("kvo::Outcome",
                               "The interrupted read cannot be resumed. Make a full read.");
        // Named rather than left to a default, so that a compiler can warn when a new outcome has
        // no case.
        case FlowOutcome::Loaded:
        case FlowOutcome::Done:
        case FlowOutcome::Cancelled:
            return {};
    }
    // Reached only by a value outside the enumerators.
    return {};
}

}  // namespace kvo
