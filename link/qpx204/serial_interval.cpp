/*
 * Fetches the records between two dates in one exchange: convert the inputs, send the request step
 * by step, wait for the first byte, then collect fixed-length records in memory until the end
 * mark. The dump is written only after that mark, so a cancel or a broken transfer leaves the old
 * one in place. Records received before such a break go to the cut file when a path is given.
 */
#include "link/qpx204/serial_interval.h"

#include "common/errors.h"
#include "common/number_format.h"
#include "common/rounding.h"
#include "common/safe_file.h"
#include "link/link_messages.h"
#include "link/qpx204/protocol.h"

namespace kvo {

namespace {

DateTime ParseFieldDate(std::string_view text) {
    const auto d = ParseDate(text);
    if (!d) throw ConversionError("'" + std::string(text) + "' is not a valid date");
    return *d;
}

}  // namespace

// Counts both end days in full and ignores the times of day: 1 to 3 March at a period of 10 gives
// 3 x 1440 / 10 = 432. A period of zero or less, or an end before the start, gives 0.
int ExpectedIntervalCount(const DateTime& start, const DateTime& end, double periodMinutes) {
    if (periodMinutes <= 0) return 0;
    const std::int64_t days = (ToSeconds(DateTime{end.year, end.month, end.day, 0, 0, 0}) -
                               ToSeconds(DateTime{start.year, start.month, start.day, 0, 0, 0})) /
                              86400;
    const double d = RoundHalfEven(static_cast<double>(days + 1) * 1440.0 / periodMinutes);
    if (d < 0) return 0;
    // Clamped before the cast, since converting a double beyond the int range is undefined.
    return d > 2147483647.0 ? 2147483647 : static_cast<int>(d);
}

int RS_ProbeReadInterval(SerialLink& link, int memory, std::string_view startText,
                         std::string_view endText, const ParameterBlock& block,
                         const std::filesystem::path& dumpPath, ReadingSink& sink,
                         const CancelCheck& abort, const std::filesystem::path& cutPath) {
    // Everything that can fail to convert does so before the first byte goes out.
    const DateTime start = ParseFieldDate(startText);
    const DateTime end = ParseFieldDate(endText);
    const int n = block.SensorCount();
    const std::int64_t period = ParseInteger(block.Field(0, master_field::kPeriod));
    const std::size_t l = RecordLength(n);
    const int expected = ExpectedIntervalCount(start, end, static_cast<double>(period));
    sink.SetTotal("<" + std::to_string(expected));

    link.ComPortFlush();
    link.ComPortWriteStr("RI");
    link.ComPortReadStr(2);
    link.ComPortReadStr(2);
    link.ComPortWriteStr(memory == 0 ? "00" : "10");
    link.ComPortReadStr(4);
    link.ComPortWriteStr(SerialLink::DateArgument(start));
    link.ComPortReadStr(4);
    link.ComPortWriteStr(SerialLink::DateArgument(end));
    // The replies have to be read off before the wait, because the loop below takes any waiting
    // byte for the start of the records.
    link.ComPortReadStr(2);

    // Wait for the probe to start sending.
    const std::int64_t waitStart = link.Clock().NowMs();
    bool cancelled = false;
    sink.ShowWaiting(true);
    while (link.Port().BytesWaiting(50) == 0) {
        link.Clock().Pump();
        if (abort && abort()) {
            cancelled = true;
            break;
        }
        if (link.Clock().NowMs() - waitStart > kIntervalFirstByteBoundMs) {
            sink.ShowWaiting(false);
            throw IoError(Message(
                KVO_TR_NOOP("kvo::Messages", "The probe did not start sending the interval")));
        }
    }
    sink.ShowWaiting(false);
    std::string buffer;
    int count = 0;
    // The complete records received, for a read that does not end well; a failure here gives
    // way to the one that ended the transfer.
    const auto keepCut = [&] {
        if (cutPath.empty() || buffer.empty()) return;
        try {
            WriteFileSafely(cutPath, buffer, Durability::Atomic);
        } catch (const std::exception&) {
        }
    };
    try {
        while (!cancelled) {
            if (abort && abort()) {
                cancelled = true;
                break;
            }
            // The end mark shows in the third byte, so three bytes are read before the rest of a
            // record; with 2 sensors L is 48 and 45 remain.
            const std::string head = link.ComPortReadStr(3);
            if (head.size() < 3) throw IoError(StoppedSendingMessage(count, expected));
            // Without the cast, a signed char would hold -128 and never equal 0x80.
            if (static_cast<unsigned char>(head[2]) == 0x80) break;  // the end mark
            const std::string rest = link.ComPortReadStr(l - 3);
            if (rest.size() < l - 3) throw IoError(StoppedSendingMessage(count, expected));
            // Added only once both parts are complete, so the buffer holds whole records whenever
            // keepCut runs.
            buffer += head;
            buffer += rest;
            ++count;
            sink.SetProgress(
                expected > 0 ? static_cast<int>(RoundHalfEven(count * 100.0 / expected)) : 0);
            sink.SetRead(std::to_string(count));
            link.Clock().Pump();
        }
    } catch (...) {
        keepCut();
        throw;
    }
    if (cancelled) {
        keepCut();
        link.ComPortWriteStr(std::string(1, kEscape));
        link.ComPortReadStr(2);
        return kIntervalCancelled;
    }
    // Written even when no record came, which leaves an empty dump.
    WriteFileSafely(dumpPath, buffer, Durability::Atomic);  // the probe still holds the data
    link.ComPortReadStr(2);
    return count;
}

}  // namespace kvo
