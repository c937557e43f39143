/*
 * Turns single characters into commands and queues the answers. Two letters form a command in
 * command_, which stays set while ArgumentByte collects what it still needs; argState_ marks the
 * step in commands with several exchanges. Answers gather in output_, whose first sent_ bytes have
 * gone, and TakeOutput hands out the rest once readyAtMs_ has come. streamEnd_ tells how many
 * unsent bytes there are up to the end of the queued records, so that an ESC can cut them.
 */
#include "sim/qpx204_serial.h"

#include <algorithm>
#include <cstdio>

#include "link/probe_constants.h"
#include "link/qpx204/serial_link.h"
#include "link/qpx204/usb_commands.h"

namespace kvo::sim {

namespace {

std::string Two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

constexpr std::string_view kCrLf = "\r\n";

// Decimal value of a fixed-width digit field; -1 for anything else.
int Digits(std::string_view text) {
    int v = 0;
    if (text.empty()) return -1;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Needs six characters, day first: "161126" is 16 November 2026 at midnight. The result is not
// checked here; callers test it with IsValid.
DateTime ArgumentDate(std::string_view ddmmyy) {
    return DateTime{2000 + Digits(ddmmyy.substr(4, 2)),
                    Digits(ddmmyy.substr(2, 2)),
                    Digits(ddmmyy.substr(0, 2)),
                    0,
                    0,
                    0};
}

}  // namespace

void Qpx204Serial::Receive(std::string_view bytes) {
    for (char c : bytes) Byte(c);
}

bool Qpx204Serial::HasOutput() const {
    return sent_ < output_.size();
}

std::int64_t Qpx204Serial::NextOutputInMs() const {
    if (!HasOutput()) return -1;
    return std::max<std::int64_t>(0, readyAtMs_ - clock_.NowMs());
}

std::string Qpx204Serial::TakeOutput(std::size_t max) {
    if (!HasOutput() || clock_.NowMs() < readyAtMs_) return {};
    if (Has(SerialFault::Slow)) {
        // One byte a call, and the next no sooner than 1 ms later.
        max = 1;
        readyAtMs_ = clock_.NowMs() + 1;
    }
    const std::size_t n = std::min(max, output_.size() - sent_);
    std::string out = output_.substr(sent_, n);
    sent_ += n;
    // Counted from sent_, so it shrinks as bytes leave: 100 with 30 taken leaves 70. It stays at 0
    // while the bytes after the records go out.
    streamEnd_ = streamEnd_ > n ? streamEnd_ - n : 0;
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
    return out;
}

// `stream` marks measurement records: only they are counted, damaged by the byte faults and
// tracked by streamEnd_.
void Qpx204Serial::Reply(std::string_view bytes, bool stream) {
    if (Has(SerialFault::Silent)) return;
    if (!stream || (!Has(SerialFault::DropBytes) && !Has(SerialFault::CorruptBytes))) {
        output_.append(bytes);
        if (stream) {
            streamBytes_ += bytes.size();
            streamEnd_ = output_.size() - sent_;
        }
        return;
    }
    for (char c : bytes) {
        if (stream) {
            ++streamBytes_;
            // The count runs on across calls. With 64-byte records the first byte hit is number
            // 500, in the eighth record. If both faults are set, the byte is dropped and nothing
            // is left to corrupt.
            if (Has(SerialFault::DropBytes) && streamBytes_ % 500 == 0) continue;
            if (Has(SerialFault::CorruptBytes) && streamBytes_ % 500 == 0)
                c = static_cast<char>(c ^ 0x55);
        }
        output_ += c;
    }
    if (stream) streamEnd_ = output_.size() - sent_;
}

void Qpx204Serial::StartMemoryStream(int memory) {
    const auto& m = probe_.Memory(memory);
    const std::size_t l = RecordLength(probe_.Sensors());
    std::size_t bytes = static_cast<std::size_t>(probe_.Count(memory)) * l;
    if (Has(SerialFault::StopMidMemory)) {
        const std::size_t records = static_cast<std::size_t>(probe_.Count(memory)) *
                                    static_cast<std::size_t>(std::clamp(stopAtPercent, 0, 100)) /
                                    100;
        // The extra half record makes the cut fall inside one: 100 records of 64 bytes at 50 %
        // give 50 x 64 + 32 = 3232 bytes. The minimum matters at 100 %, where that half would
        // reach past the memory.
        bytes = std::min(bytes, records * l + l / 2);
    }
    Reply(std::string_view(reinterpret_cast<const char*>(m.data()), bytes), true);
    if (!Has(SerialFault::StopMidMemory)) Reply("\r\nOK\r");  // 5 bytes after the records
}

void Qpx204Serial::StartIntervalStream(int memory, const DateTime& from, const DateTime& to) {
    const auto& m = probe_.Memory(memory);
    const std::size_t l = RecordLength(probe_.Sensors());
    const int count = probe_.Count(memory);
    if (!IsValid(from) || !IsValid(to)) {
        if (!Has(SerialFault::NoEndMark)) Reply(std::string("\r\n\x80", 3) + "\r\n");
        return;
    }
    // Whole days count, both ends included: 16 to 17 November runs from 0:00:00 on the 16th to
    // 23:59:59 on the 17th. If `from` is the later day, no record matches.
    const std::int64_t first = ToSeconds(DateTime{from.year, from.month, from.day, 0, 0, 0});
    const std::int64_t last = ToSeconds(DateTime{to.year, to.month, to.day, 23, 59, 59});
    std::string records;
    for (int r = 0; r < count; ++r) {
        const std::uint8_t* rec = m.data() + static_cast<std::size_t>(r) * l;
        const DateTime dt{2000 + rec[4], rec[3], rec[2], rec[5], rec[6], rec[7]};
        if (!IsValid(dt)) continue;
        const std::int64_t t = ToSeconds(dt);
        if (t < first || t > last) continue;
        records.append(reinterpret_cast<const char*>(rec), l);
    }
    if (Has(SerialFault::StopMidInterval)) {
        const std::size_t kept =
            records.size() / l * static_cast<std::size_t>(std::clamp(stopAtPercent, 0, 100)) / 100;
        // The minimum keeps resize from adding zeros at 100 %. No end mark follows a transfer
        // stopped this way.
        records.resize(std::min(records.size(), kept * l + l / 2));
        if (!records.empty()) Reply(records, true);
        return;
    }
    if (!records.empty()) Reply(records, true);
    if (!Has(SerialFault::NoEndMark)) Reply(std::string("\r\n\x80", 3) + "\r\n");
}

void Qpx204Serial::Abort() {
    // ESC: the records not yet sent are dropped; the closing bytes queued after them follow.
    if (streamEnd_ > 0) {
        // Cutting from sent_ also takes an echo queued ahead of the records if it has not gone
        // yet.
        output_.erase(sent_, streamEnd_);
        streamEnd_ = 0;
    }
}

// While command_ holds two letters, further bytes are its arguments. ESC is tested before that, so
// it breaks off a command at any point.
void Qpx204Serial::Byte(char c) {
    if (c == kEscape) {
        Abort();
        command_.clear();
        argState_ = 0;
        return;
    }
    if (command_.size() < 2) {
        CommandLetter(c);
    } else {
        args_ += c;
        ArgumentByte();
    }
}

void Qpx204Serial::CommandLetter(char c) {
    if (c == ' ' && command_.empty()) return;  // wake-up
    command_ += c;
    if (command_.size() < 2) return;
    args_.clear();
    argState_ = 0;
    // During an erasure the two letters are dropped without an echo.
    if (probe_.Busy()) {
        command_.clear();
        return;
    }
    StartCommand(command_);
}

// `cmd` refers to command_ itself, so clearing command_ empties `cmd` too and must come last in a
// branch. Commands that need arguments leave it set, which is what sends the next bytes to
// ArgumentByte.
void Qpx204Serial::StartCommand(const std::string& cmd) {
    if (cmd == "SL" || cmd == "SB" || cmd == "SA") {
        if (cmd == "SB") probe_.VendorOut(usb_request::kStart, {});
        if (cmd == "SA") probe_.VendorOut(usb_request::kStop, {});
        Reply(cmd);
        Reply(kCrLf);
        command_.clear();
    } else if (cmd == "ID") {
        std::string id(kIdentificationString);
        if (Has(SerialFault::WrongId)) id.back() = '2';
        Reply(id);
        Reply(kCrLf);
        command_.clear();
    } else if (cmd == "RK" || cmd == "RV" || cmd == "RD" || cmd == "RT") {
        Reply(cmd);
        const DateTime now = probe_.Clock();
        if (cmd == "RK") Reply(probe_.memoryReader ? "1" : "0");
        if (cmd == "RV") Reply(probe_.version.substr(0, 2));
        const bool garbled = Has(SerialFault::GarbledClock);
        if (cmd == "RD")
            Reply(garbled ? "?\x7F/00/\xFF?" : FormatDateTime(now, DateTimeFormat::ShortDate));
        if (cmd == "RT")
            Reply(garbled
                      ? std::string("99:7?:??")
                      : FormatDateTime(now, DateTimeFormat::HourMinute) + ":" + Two(now.second));
        Reply(kCrLf);
        command_.clear();
    } else if (cmd == "SD" || cmd == "ST" || cmd == "SE" || cmd == "SM" || cmd == "RN" ||
               cmd == "SH" || cmd == "RM" || cmd == "RI") {
        Reply(cmd);
        if (cmd == "RI") Reply(kCrLf);
    } else if (cmd == "RH") {
        // the memory digit follows in the same write
    } else {
        command_.clear();  // not a command: wait for the next two letters
    }
}

void Qpx204Serial::CommandDone() {
    command_.clear();
    args_.clear();
    argState_ = 0;
}

void Qpx204Serial::ArgumentByte() {
    const std::string& cmd = command_;
    if ((cmd == "SD" && args_.size() == 6) || (cmd == "ST" && args_.size() == 4)) {
        SetClockArgument(cmd == "SD");
    } else if ((cmd == "SE" || cmd == "SM") && args_.size() == 1) {
        const std::uint8_t zero[1] = {0};
        probe_.VendorOut(cmd == "SE" ? usb_request::kDeleteHeader : usb_request::kDeleteMemory,
                         zero);
        // Holds back the unsent output until the erasure ends, so the line end tells the host that
        // it is over: by default after 2 s for SE and 20 s for SM.
        readyAtMs_ = clock_.NowMs() + (cmd == "SE" ? probe_.eraseHeaderMs : probe_.eraseMemoryMs);
        Reply(kCrLf);
        CommandDone();
    } else if (cmd == "RN" && args_.size() == 1) {
        Reply(countLine ? *countLine : std::to_string(probe_.Count(args_[0] == '1' ? 1 : 0)));
        Reply(kCrLf);
        CommandDone();
    } else if (cmd == "RH" && args_.size() == 1) {
        // The digit is echoed but does not change the answer: one line a field, master first.
        Reply("RH" + args_ + std::string(kCrLf));
        const int n = probe_.Sensors();
        for (int u = 0; u <= n; ++u)
            for (int q = 0; q < kFieldCount; ++q)
                Reply(probe_.FieldText(u, q) + std::string(kCrLf));
        CommandDone();
    } else if (cmd == "SH") {
        HeaderWriteArgument();
    } else if (cmd == "RM" && args_.size() == 2) {
        // The second character completes the command but is not looked at.
        StartMemoryStream(args_[0] == '1' ? 1 : 0);
        CommandDone();
    } else if (cmd == "RI") {
        IntervalArgument();
    }
}

// The part not given is kept from the clock, except that a new time starts at second 0: "1435"
// sets 14:35:00. An invalid result changes nothing, yet the line end is sent all the same.
void Qpx204Serial::SetClockArgument(bool date) {
    DateTime dt = probe_.Clock();
    if (date) {
        const DateTime day = ArgumentDate(args_);
        dt.year = day.year;
        dt.month = day.month;
        dt.day = day.day;
    } else {
        dt.hour = Digits(args_.substr(0, 2));
        dt.minute = Digits(args_.substr(2, 2));
        dt.second = 0;
    }
    if (IsValid(dt)) probe_.SetClock(dt);
    Reply(kCrLf);
    CommandDone();
}

// Works in two steps: four digits for the address ("0107" is unit 1, field 7), then the text up to
// its second ";". The digits are cleared in between so that only the text is stored. With an
// address out of range the text is still read and acknowledged, but not kept.
void Qpx204Serial::HeaderWriteArgument() {
    if (argState_ == 0 && args_.size() == 4) {
        shUnit_ = Digits(args_.substr(0, 2));
        shField_ = Digits(args_.substr(2, 2));
        Reply(kCrLf);
        argState_ = 1;
        args_.clear();
    } else if (argState_ == 1 && std::count(args_.begin(), args_.end(), ';') == 2) {
        // The address came first; the text is the key, ";", the value, ";".
        if (shUnit_ >= 0 && shUnit_ < kUnitCount && shField_ >= 0 && shField_ < kFieldCount) {
            const std::vector<std::uint8_t> bytes(args_.begin(), args_.end());
            probe_.Parameters().SetField(shUnit_, shField_, HeaderRecordValue(bytes));
        }
        Reply(kCrLf);
        CommandDone();
    }
}

// args_ keeps the memory digit and grows by six digits a date, hence the lengths 7 and 13 and the
// dates at positions 1 and 7. Each step is acknowledged before the next is awaited.
void Qpx204Serial::IntervalArgument() {
    if (argState_ == 0 && args_.size() == 2) {
        intervalFrom_ = {};
        Reply("\r\n\r\n");
        argState_ = 1;
        args_ = args_.substr(0, 1);  // keep the memory digit
    } else if (argState_ == 1 && args_.size() == 7) {
        intervalFrom_ = ArgumentDate(std::string_view(args_).substr(1, 6));
        Reply("\r\n\r\n");
        argState_ = 2;
    } else if (argState_ == 2 && args_.size() == 13) {
        intervalTo_ = ArgumentDate(std::string_view(args_).substr(7, 6));
        Reply(kCrLf);
        StartIntervalStream(args_[0] == '1' ? 1 : 0, intervalFrom_, intervalTo_);
        CommandDone();
    }
}

}  // namespace kvo::sim
