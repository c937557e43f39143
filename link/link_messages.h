#pragma once
// The words of the faults that every probe and every transport share, written once so that a
// pulled cable or a silent probe reads the same in every flow (read, resume, interval,
// parameters, clock) whatever the probe.

#include <cstdint>
#include <string>

#include "common/message.h"

namespace kvo {

// A serial port that failed under a command (unplugged adapter, probe switched off, port gone):
// names the port; `detail` is the system's own words, given after ours.
Message PortLostMessage(const std::string& port, const std::string& detail);
// A probe that stopped sending its memory: how many of the announced measurements arrived.
Message StoppedSendingMessage(std::int64_t received, std::int64_t announced);
// What a read that broke off kept: "%1. The %2 measurements are kept in %3: ..."
Message KeptForResumeMessage(const Message& fault, int kept, const std::string& file);
// Nothing was kept: the fault and "nothing was changed on the probe or in the folder".
Message NothingKeptMessage(const Message& fault);

}  // namespace kvo
