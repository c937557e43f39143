#pragma once
// The QPX204's serial front end, from the probe's side: the two-letter command language, its
// echoes, arguments and line ends, the header and memory streams, the interval read and ESC.
// Bytes go in with Receive; what the probe says comes out of TakeOutput, paced by the caller.

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "link/link_clock.h"
#include "sim/qpx204.h"

namespace kvo::sim {

enum class SerialFault {
    Silent,           // answers nothing at all
    Slow,             // every reply byte takes a millisecond
    DropBytes,        // one byte in 500 of the streams is lost
    CorruptBytes,     // one byte in 500 of the streams is changed
    WrongId,          // identifies as another device
    StopMidMemory,    // the memory stream stops in the middle of a record, without its end:
                      // in the record at stopAtPercent of the memory
    NoEndMark,        // the interval stream never sends its end mark
    StopMidInterval,  // the interval stream stops as StopMidMemory does, at stopAtPercent of
                      // the interval's records
    GarbledClock,     // RD and RT answer with text that is no date and time (a lost clock)
};

class Qpx204Serial {
  public:
    Qpx204Serial(Qpx204& probe, LinkClock& clock) : probe_(probe), clock_(clock) {}
    std::set<SerialFault> faults;
    // When set, the line the probe sends for a count, instead of the count.
    std::optional<std::string> countLine;
    // Where StopMidMemory cuts the memory stream (and StopMidInterval the interval stream):
    // half-way through record count x stopAtPercent / 100 (0..100).
    int stopAtPercent = 50;

    // Bytes from the host.
    void Receive(std::string_view bytes);
    // Up to `max` bytes the probe is ready to send now (replies wait for an erase to end).
    std::string TakeOutput(std::size_t max);
    bool HasOutput() const;
    // Milliseconds until the next byte is due, or -1 when nothing waits.
    std::int64_t NextOutputInMs() const;

  private:
    // One byte from the host: ESC, a letter of a command, or a byte of its arguments.
    void Byte(char c);
    void CommandLetter(char c);
    // The two letters are in: echo, answer at once, or wait for the arguments.
    void StartCommand(const std::string& cmd);
    // The arguments so far; acts once the command has all of them.
    void ArgumentByte();
    void CommandDone();
    void SetClockArgument(bool date);  // SD (ddmmyy) or ST (hhnn)
    void HeaderWriteArgument();        // SH: the address, then the field's text
    void IntervalArgument();           // RI: the memory, then the two dates
    void Reply(std::string_view bytes, bool stream = false);
    void StartMemoryStream(int memory);
    void StartIntervalStream(int memory, const DateTime& from, const DateTime& to);
    void Abort();
    bool Has(SerialFault f) const { return faults.count(f) != 0; }

    Qpx204& probe_;
    LinkClock& clock_;
    std::string command_;  // letters of the command being received
    std::string args_;     // its argument bytes
    int argState_ = 0;     // which argument of the command comes next
    std::string output_;   // bytes ready to send, from sent_ on
    std::size_t sent_ = 0;
    std::size_t streamEnd_ = 0;  // the next streamEnd_ bytes to send are records ESC may cut
    std::string trailer_;        // sent after a stream (also after ESC)
    std::int64_t readyAtMs_ = 0;
    std::uint64_t streamBytes_ = 0;
    DateTime intervalFrom_, intervalTo_;
    int shUnit_ = -1, shField_ = -1;
};

}  // namespace kvo::sim
