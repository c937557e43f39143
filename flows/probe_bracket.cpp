#include "flows/probe_bracket.h"

namespace kvo {

ProbeBracket::ProbeBracket(ProbeLink& link, KindCheck check) : link_(link) {
    if (!link_.Connect()) {
        link_.Release();  // nothing stays open on a device that may not even be ours
        return;
    }
    connected_ = true;
    bool reader = false;
    try {
        reader =
            check == KindCheck::RefuseMemoryReader && link_.ReadKind() == ProbeKind::MemoryReader;
    } catch (...) {
        // No destructor runs for a constructor that throws.
        connected_ = false;
        try {
            link_.Disconnect();
        } catch (...) {
        }
        throw;
    }
    if (reader) {
        Close();
        status_ = FlowOutcome::MemoryReader;
        return;
    }
    status_ = FlowOutcome::Done;
}

ProbeBracket::~ProbeBracket() {
    if (!connected_) return;
    try {
        link_.Disconnect();
    } catch (...) {
        // Leaving by an error already: that error is the one to report.
    }
}

bool ProbeBracket::Close() {
    if (!connected_) return false;
    connected_ = false;
    return link_.Disconnect();
}

}  // namespace kvo
