#pragma once
// The probe command bracket of every probe: connect on entry and disconnect on every way out,
// by error or not; a connection that failed lets go of whatever it left open. The QPX204's
// bracket adds its kind check on top: a memory reader is refused where the command is meant
// for a probe.

#include "flows/flow_outcome.h"
#include "link/probe_link.h"

namespace kvo {

enum class KindCheck { RefuseMemoryReader, AcceptAny };

// The probe menu's commands refuse a memory reader; the memory menu's (external memory) do not.
inline KindCheck KindCheckFor(Memory memory) {
    return memory == Memory::Internal ? KindCheck::RefuseMemoryReader : KindCheck::AcceptAny;
}

class ConnectionBracket {
  public:
    explicit ConnectionBracket(ProbeConnection& connection);
    ~ConnectionBracket();
    ConnectionBracket(const ConnectionBracket&) = delete;
    ConnectionBracket& operator=(const ConnectionBracket&) = delete;

    bool Connected() const { return connected_; }
    // Disconnects now, before the bracket ends; the link's answer (false when not connected).
    bool Close();
    // Leaves the connection open past the bracket: its holder disconnects later (a sweep).
    void Keep() { connected_ = false; }

  private:
    ProbeConnection& connection_;
    bool connected_ = false;
};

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
    ConnectionBracket connection_;
    FlowOutcome status_ = FlowOutcome::ConnectionFailed;
};

}  // namespace kvo
