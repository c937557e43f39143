#include "link/qpx204/serial_link.h"

#include <cstdio>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "link/link_messages.h"
#include "link/probe_constants.h"
#include "link/qpx204/usb_commands.h"

namespace kvo {

namespace {

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

}  // namespace

SerialLink::SerialLink(SerialPort& port, LinkClock& clock, std::filesystem::path workingDirectory)
    : SerialChannel(port, clock, std::move(workingDirectory)) {}

std::string SerialLink::DateArgument(const DateTime& dt) {
    return TwoDigits(dt.day) + TwoDigits(dt.month) + TwoDigits(dt.year % 100);
}

std::string SerialLink::TimeArgument(const DateTime& dt) {
    return TwoDigits(dt.hour) + TwoDigits(dt.minute);
}

bool SerialLink::RS_ProbeConnect() {
    try {
        if (!port_.Open(portName_)) return false;
        SetTimeOuts(100);
        ComPortWriteStr(" ");
        Delay(250);
        ComPortFlush();
        Delay(250);
        ComPortWriteStr("SL");
        ComPortReadStr(4);
        Delay(100);
        ComPortWriteStr("ID");
        const std::string id = ComPortReadStr(8);
        ComPortReadStr(2);
        Delay(50);
        return id == kIdentificationString;
    } catch (const PortError&) {
        return false;
    }
}

bool SerialLink::RS_ProbeDisconnect() {
    bool ok = false;
    try {
        Delay(50);
        ComPortFlush();
        ComPortWriteStr("SL");
        ok = ComPortReadStr(4).substr(0, 2) == "SL";
    } catch (const PortError&) {
        ok = false;
    }
    port_.Close();
    return ok;
}

int SerialLink::RS_ProbeReadKind() {
    ComPortFlush();
    ComPortWriteStr("RK");
    ComPortReadStr(2);
    const std::string digit = ComPortReadStr(1);
    ComPortReadStr(2);
    return static_cast<int>(ParseInteger(digit));
}

SerialClockTexts SerialLink::RS_ProbeReadClock() {
    SerialClockTexts t;
    ComPortFlush();
    ComPortWriteStr("RD");
    ComPortReadStr(2);
    t.date = ComPortReadStr(8);
    ComPortReadStr(2);
    ComPortWriteStr("RT");
    ComPortReadStr(2);
    t.time = ComPortReadStr(8).substr(0, 5);
    ComPortReadStr(2);
    return t;
}

void SerialLink::RS_ProbeWriteClock(const DateTime& clock) {
    ComPortFlush();
    ComPortWriteStr("SD");
    ComPortReadStr(2);
    ComPortWriteStr(DateArgument(clock));
    ComPortReadStr(2);
    ComPortWriteStr("ST");
    ComPortReadStr(2);
    ComPortWriteStr(TimeArgument(clock));
    ComPortReadStr(2);
}

bool SerialLink::Erase(const char* command, int boundMs, int pauseMs) {
    ComPortFlush();
    ComPortWriteStr(command);
    ComPortReadStr(2);
    ComPortWriteStr("0");
    // The line end comes when the probe has finished erasing.
    SetTimeOuts(0);
    boundMs_ = boundMs;
    const std::string done = ComPortReadStr(2);
    boundMs_ = 0;
    SetTimeOuts(100);
    Delay(pauseMs);
    return done.size() == 2;
}

bool SerialLink::RS_ProbeDeleteHeader() {
    return Erase("SE", kSerialDeleteHeaderBoundMs, 1000);
}
bool SerialLink::RS_ProbeDeleteMemory() {
    return Erase("SM", kSerialDeleteMemoryBoundMs, 500);
}

void SerialLink::RS_ProbeStart() {
    Delay(500);
    ComPortFlush();
    ComPortWriteStr("SB");
    ComPortReadStr(4);
}

void SerialLink::RS_ProbeStop() {
    ComPortFlush();
    ComPortWriteStr("SA");
    ComPortReadStr(4);
    Delay(500);
}

bool SerialLink::RS_ProbeReadParameters(int memory, ProbeParameters& out, ParameterBlock& block,
                                        const ProgressCallback& progress) {
    // Everything is read into copies and handed over only when the whole exchange worked, so
    // a probe that stops half-way leaves no mixture of old and new fields.
    ProbeParameters got = out;
    ParameterBlock read = block;
    Delay(500);
    ComPortFlush();
    ComPortWriteStr("RV");
    ComPortReadStr(2);
    const std::string v = ComPortReadStr(2);
    ComPortReadStr(2);
    got.version = std::string(v.substr(0, 1)) + "." + (v.size() > 1 ? v.substr(1, 1) : "");
    for (int m = 0; m <= 1; ++m) {
        ComPortWriteStr("RN");
        ComPortReadStr(2);
        ComPortWriteStr(m == 0 ? "0" : "1");
        std::string line;
        if (!ReadUntil('\n', kCountLineBound, line, /*skipCrLf=*/true)) return false;
        if (!line.empty()) {
            const std::int64_t count = ParseInteger(line);
            if (count < 0 || count > kMaxSerialCount) {
                throw ConversionError("'" + line + "' is not a number of measurements");
            }
            (m == 0 ? got.internalCount : got.externalCount) = static_cast<int>(count);
        }
    }
    ComPortWriteStr(std::string("RH") + (memory == 0 ? "0" : "1"));
    ComPortReadStr(5);
    std::string key, value;
    for (int q = 0; q < kFieldCount; ++q) {
        ReadUntil(';', kKeyBound, key);  // after 32 bytes without ";" go on regardless
        value.clear();
        std::size_t reads = 0;
        bool ended = false;
        while (reads < kMasterValueReads) {
            const std::string c = ComPortReadStr(1);
            ++reads;
            if (c.empty()) break;
            if (c[0] == ';') {
                ended = true;
                break;
            }
            value += c[0];
        }
        read.SetField(0, q, value);
        ComPortReadStr(2);
        if (reads >= kMasterValueReads || !ended) return false;
    }
    const int n = read.SensorCount();
    for (int j = 1; j <= n; ++j) {
        for (int q = 0; q < kFieldCount; ++q) {
            if (!ReadUntil(';', kKeyBound + 8, key)) return false;
            if (!ReadUntil(';', kSensorValueBound, value)) return false;
            read.SetField(j, q, value);
            ComPortReadStr(2);
            if (progress)
                progress(static_cast<int>(RoundHalfEven(((j - 1) + (q + 1) / 64.0) * 100.0 / n)));
        }
    }
    out = got;
    block = std::move(read);
    return true;
}

void SerialLink::RS_ProbeWriteHeader(const ParameterBlock& block,
                                     const ProgressCallback& progress) {
    ComPortFlush();
    const int n = block.SensorCount();
    for (int u = 0; u <= n; ++u) {
        for (int q = 0; q < kFieldCount; ++q) {
            ComPortWriteStr("SH");
            ComPortReadStr(2);
            ComPortWriteStr(TwoDigits(u) + TwoDigits(q));
            ComPortReadStr(2);
            ComPortWriteStr(block.LinkFieldText(u, q));
            ComPortReadStr(2);
            if (progress)
                progress(static_cast<int>(RoundHalfEven((u + (q + 1) / 64.0) * 100.0 / (n + 1))));
            Delay(10);
        }
    }
}

bool SerialLink::RS_ProbeReadMemory(int memory, int count, int sensors,
                                    const std::filesystem::path& dumpPath, ReadingSink& sink,
                                    const CancelCheck& abort,
                                    const std::filesystem::path& cutPath) {
    const std::size_t l = RecordLength(sensors);
    sink.SetTotal(std::to_string(count));
    sink.SetRead("0");
    sink.SetProgress(0);
    // The dump is written as records arrive (into a temporary file that replaces the old dump
    // only at the end). The probe still holds these measurements until someone erases them,
    // which happens only after they are converted (and that file is synced): the raw dump need
    // not wait for the disk.
    SafeFileWriter dump(
        dumpPath,
        Durability::Atomic);  // before the probe starts: a folder we cannot write fails at once
    constexpr std::size_t kWriteStep = 64 << 10;  // written through at once (see SafeFileWriter)
    std::string buffer;
    buffer.reserve(kWriteStep + l);
    std::uint64_t flushed = 0;  // bytes handed to the dump before the buffer
    auto write = [&] {
        dump.Write(buffer);
        flushed += buffer.size();
        buffer.clear();
    };
    // A transfer that broke off: the first `records` records, all complete, become the cut
    // file instead of the dump. Whatever goes wrong here gives way to the error that ended the
    // transfer (the probe still holds every record).
    auto keepCut = [&](int records) {
        if (cutPath.empty() || records <= 0) return;
        try {
            buffer.resize(static_cast<std::size_t>(records) * l - flushed);
            write();
            dump.Retarget(cutPath);
            dump.Commit();
        } catch (const std::exception&) {
        }
    };
    ComPortFlush();
    ComPortWriteStr("RM");
    ComPortReadStr(2);
    ComPortWriteStr(memory == 0 ? "00" : "10");
    const std::int64_t start = clock_.NowMs();
    bool cancelled = false;
    int shownPercent = -1;
    std::int64_t shownAt = start;
    for (int i = 0; i < count; ++i) {
        if (abort && abort()) {
            cancelled = true;
            break;
        }
        // Straight into the dump: no string per record.
        const std::size_t got = port_.ReadAppend(buffer, l, timeouts_, boundMs_);
        if (port_.Failed()) {
            keepCut(i);
            throw PortError(PortLostMessage(portName_, port_.ErrorText()));
        }
        if (got < l) {
            keepCut(i);
            ComPortWriteStr(std::string(1, kEscape));
            throw IoError(StoppedSendingMessage(i, count));
        }
        if (buffer.size() >= kWriteStep) {
            try {
                write();
            } catch (const IoError&) {
                ComPortWriteStr(std::string(1, kEscape));  // a full disk: the probe stops sending
                throw;
            }
        }
        // The figures are refreshed at each new percent, at most every 100 ms otherwise (at
        // 19200 baud that is every few records) and at the last record.
        const int percent = MemoryReadPercent(i, count);
        const std::int64_t now =
            (i & 3) == 0 ? clock_.NowMs() : shownAt;  // 4 records: ~0.13 s at 19200 baud
        if (percent != shownPercent || now - shownAt >= 100 || i + 1 == count) {
            shownPercent = percent;
            shownAt = now;
            sink.SetProgress(percent);
            sink.SetRead(std::to_string(i));
            sink.SetTimeLeft(TimeLeftText(i + 1, count, clock_.NowMs() - start));
            clock_.Pump();
        }
    }
    if (cancelled) ComPortWriteStr(std::string(1, kEscape));
    ComPortReadStr(5);
    // The dump holds what arrived, also after a cancel.
    write();
    dump.Commit();
    return !cancelled;
}

ProbeClockReading SerialProbeLink::ReadClockReading() {
    const SerialClockTexts t = link_.RS_ProbeReadClock();
    ProbeClockReading reading{std::nullopt, t.date, t.time};
    if (t.date.size() != 8 || t.time.size() != 5) return reading;
    const auto date = ParseDate(t.date.substr(0, 6) + "20" + t.date.substr(6));
    int h = -1, m = -1;
    if (t.time[2] == ':') {
        std::int64_t hh = 0, mm = 0;
        if (TryParseInteger(t.time.substr(0, 2), hh) && TryParseInteger(t.time.substr(3, 2), mm)) {
            h = static_cast<int>(hh);
            m = static_cast<int>(mm);
        }
    }
    if (!date || !IsValidTime(h, m, 0)) return reading;
    DateTime dt = *date;
    dt.hour = h;
    dt.minute = m;
    reading.clock = dt;
    return reading;
}

DateTime SerialProbeLink::ReadClock() {
    const ProbeClockReading r = ReadClockReading();
    if (!r.clock) {
        throw ConversionError("'" + r.date + " " + r.time + "' is not a valid date and time");
    }
    return *r.clock;
}

}  // namespace kvo
