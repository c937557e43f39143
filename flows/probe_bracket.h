#pragma once
// One probe command bracket: connect on entry, refuse a memory reader where the command is
// meant for a probe, and disconnect on every way out, by error or not. A connection that
// failed lets go of whatever it left open.

#include "flows/flow_outcome.h"
#include "link/probe_link.h"

namespace kvo {

enum class KindCheck { RefuseMemoryReader, AcceptAny };

// The probe menu's commands refuse a memory reader; the memory menu's (external memory) do not.
inline KindCheck KindCheckFor(Memory memory) {
    return memory == Memory::Internal ? KindCheck::RefuseMemoryReader : KindCheck::AcceptAny;
}

class ProbeBracket {
  public:
    ProbeBracket(ProbeLink& link, KindCheck check);
    ~ProbeBracket();
    ProbeBracket(const ProbeBracket&) = delete;
    ProbeBracket& operator=(const ProbeBracket&) = delete;

    // Done when the commands may go on; else ConnectionFailed or MemoryReader (disconnected).
    FlowOutcome Status() const { return status_; }
    bool Ready() const { return status_ == FlowOutcome::Done; }
    ProbeLink& Link() { return link_; }
    // Disconnects now, before the bracket ends; the link's answer.
    bool Close();

  private:
    ProbeLink& link_;
    FlowOutcome status_ = FlowOutcome::ConnectionFailed;
    bool connected_ = false;
};

}  // namespace kvo
