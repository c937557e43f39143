#include "flows/probe_bracket.h"

namespace kvo {

ConnectionBracket::ConnectionBracket(ProbeConnection& connection) : connection_(connection) {
    if (!connection_.Connect()) {
        connection_.Release();  // nothing stays open on a device that may not even be ours
        return;
    }
    connected_ = true;
}

ConnectionBracket::~ConnectionBracket() {
    if (!connected_) return;
    try {
        connection_.Disconnect();
    } catch (...) {
        // Leaving by an error already: that error is the one to report.
    }
}

bool ConnectionBracket::Close() {
    if (!connected_) return false;
    connected_ = false;
    return connection_.Disconnect();
}

ProbeBracket::ProbeBracket(ProbeLink& link, KindCheck check) : link_(link), connection_(link) {
    if (!connection_.Connected()) return;
    // A kind check that throws ends the bracket's life here: its member disconnects.
    const bool reader =
        check == KindCheck::RefuseMemoryReader && link_.ReadKind() == ProbeKind::MemoryReader;
    if (reader) {
        connection_.Close();
        status_ = FlowOutcome::MemoryReader;
        return;
    }
    status_ = FlowOutcome::Done;
}

ProbeBracket::~ProbeBracket() = default;

bool ProbeBracket::Close() {
    return connection_.Close();
}

}  // namespace kvo
