/*
 * Keeps the records of a broken-off read and later completes them. KeepPartialRead checks the
 * records and stores them as a part file plus a state file; LoadPartialRead accepts the pair only
 * when state and file size agree. ResumeReadAllData confirms that probe number, sensor count and
 * counter still fit, asks for the interval from the day of the last record held, and lets
 * MergeResumedRecords join both pieces where they overlap. The joined records go to the dump and
 * are converted like a full read; after a refusal or another break a part remains to try again.
 */
#include "flows/read_resume.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/errors.h"
#include "common/ini_file.h"
#include "common/number_format.h"
#include "common/safe_file.h"
#include "common/translatable.h"
#include "flows/probe_bracket.h"
#include "link/link_messages.h"
#include "link/qpx204/protocol.h"
#include "link/qpx204/serial_interval.h"
#include "link/serial_channel.h"

namespace kvo {

namespace {

constexpr std::string_view kSection = "PartialRead";

std::filesystem::path PartPath(const std::filesystem::path& directory) {
    return directory / kPartFileName;
}
std::filesystem::path StatePath(const std::filesystem::path& directory) {
    return directory / kPartStateName;
}

std::string ReadBytes(const std::filesystem::path& path) {
    RequireRegularFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IoError("Cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw IoError("Cannot read " + path.string());
    return bytes;
}

// "dd/mm/yyyy hh:nn:ss" back to a date and time.
std::optional<DateTime> ParseStamp(std::string_view text) {
    // "05/03/2024 14:30:00" has 19 characters, with the space at 10 and the colons at 13 and 16.
    // This fixed layout keeps the substr calls below in range.
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return {};
    auto date = ParseDate(text.substr(0, 10));
    std::int64_t h = 0, m = 0, s = 0;
    if (!date || !TryParseInteger(text.substr(11, 2), h) ||
        !TryParseInteger(text.substr(14, 2), m) || !TryParseInteger(text.substr(17, 2), s) ||
        !IsValidTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s))) {
        return {};
    }
    date->hour = static_cast<int>(h);
    date->minute = static_cast<int>(m);
    date->second = static_cast<int>(s);
    return date;
}

// The measurement number and the date-time of a record: what tells two records apart.
std::string_view RecordKey(std::string_view record) {
    // Bytes 0 and 1 are the number, 2 to 7 the date and time. The number alone would not do, since
    // two bytes wrap at 65,536.
    return record.substr(0, 8);
}

// The measurement number of a record (bytes 0 and 1, big-endian).
int RecordNumber(std::string_view record) {
    // Bytes 0x01 0x2C give 256 + 44 = 300. The casts matter where char is signed: a byte of 0x80
    // or more would turn negative. The record must hold at least two bytes.
    return (static_cast<unsigned char>(record[0]) << 8) | static_cast<unsigned char>(record[1]);
}

}  // namespace

// Bytes 2, 3 and 4 are day, month and years since 2000, so 5, 3, 24 is 5 March 2024. A record
// under 8 bytes or an impossible date gives nullopt, at which KeepPartialRead stops counting.
std::optional<DateTime> RecordDateTime(std::string_view record) {
    if (record.size() < 8) return {};
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(record[i]); };
    const DateTime dt{2000 + b(4), b(3), b(2), b(5), b(6), b(7)};
    if (!IsValid(dt)) return {};
    return dt;
}

std::optional<PartialRead> LoadPartialRead(const std::filesystem::path& directory) {
    std::error_code ec;
    if (!std::filesystem::exists(StatePath(directory), ec) ||
        !std::filesystem::exists(PartPath(directory), ec)) {
        return {};
    }
    const IniDocument state = IniDocument::Load(StatePath(directory));
    PartialRead read;
    read.probeNumber = state.ReadString(kSection, "Probe", "");
    // A missing key reads as -1, which none of the range checks below accepts.
    const std::int64_t memory = state.ReadInteger(kSection, "Memory", -1);
    const std::int64_t sensors = state.ReadInteger(kSection, "Sensors", -1);
    const std::int64_t announced = state.ReadInteger(kSection, "Announced", -1);
    const std::int64_t held = state.ReadInteger(kSection, "Held", -1);
    const auto last = ParseStamp(state.ReadString(kSection, "Last", ""));
    if ((memory != 0 && memory != 1) || sensors < 0 || sensors > 15 || announced < 1 ||
        announced > kMaxSerialCount || held < 1 || held > announced || !last) {
        return {};
    }
    read.memory = memory == 0 ? Memory::Internal : Memory::External;
    read.sensors = static_cast<int>(sensors);
    read.announced = static_cast<int>(announced);
    read.held = static_cast<int>(held);
    read.last = *last;
    // The part must be exactly `held` records long: with a RecordLength of 20 and 51 held, 1020
    // bytes. A part that was cut short or has grown fails here.
    const auto size = std::filesystem::file_size(PartPath(directory), ec);
    if (ec || size != static_cast<std::uintmax_t>(read.held) * RecordLength(read.sensors)) {
        return {};
    }
    return read;
}

int KeepPartialRead(const std::filesystem::path& directory, const std::filesystem::path& source,
                    bool move, PartialRead read, int* dropped) {
    const std::size_t l = RecordLength(read.sensors);
    std::string records = ReadBytes(source);
    // The cap is `held` as passed in, and the tail of an incomplete record is cut off. With l =
    // 20, held = 100 and 1030 bytes: min(1030, 2000) / 20 * 20 = 1020, so 51 records.
    records.resize(std::min(records.size(), static_cast<std::size_t>(read.held) * l) / l * l);
    // Only the records up to the first one that fails the record checks are kept: a valid date
    // (which the interval request names), and a measurement number one more than the one
    // before (modulo 65,536). A byte lost on the link misaligns every record after it; those
    // are dropped, not joined.
    const std::size_t arrived = records.size() / l;
    std::size_t count = 0;
    // Each number is compared with its predecessor's plus one: after 65535 comes (65535 + 1) %
    // 65536 = 0. The first record has no predecessor and needs only a valid date.
    for (; count < arrived; ++count) {
        const std::string_view record = std::string_view(records).substr(count * l, l);
        if (!RecordDateTime(record)) break;
        if (count > 0 &&
            RecordNumber(record) !=
                (RecordNumber(std::string_view(records).substr((count - 1) * l, l)) + 1) % 65536)
            break;
    }
    // A break after the first record: the byte lost may lie in the record before it, past its
    // number and date. That one goes too. (A loss in the last record that arrived shows no
    // break; the resume compares the records sent again byte for byte and finds it there.)
    if (count > 0 && count < arrived) --count;
    // With 51 arrived and the record at index 30 failing, the loop stops at 30, the step back
    // leaves 29, and 22 are reported as dropped.
    if (dropped) *dropped = static_cast<int>(arrived - count);
    std::error_code ec;
    if (count == 0) {
        if (move) std::filesystem::remove(source, ec);
        return 0;
    }
    records.resize(count * l);
    read.held = static_cast<int>(count);
    read.last = *RecordDateTime(std::string_view(records).substr((count - 1) * l, l));

    // A shorter new read must not replace a longer part of the same memory. The old part stays
    // only if it begins with exactly the new records; otherwise the new ones take its place.
    if (const auto kept = LoadPartialRead(directory);
        kept && kept->probeNumber == read.probeNumber && kept->memory == read.memory &&
        kept->sensors == read.sensors && kept->held > read.held) {
        const std::string keptRecords = ReadBytes(PartPath(directory));
        if (keptRecords.compare(0, records.size(), records) == 0) {
            if (move) std::filesystem::remove(source, ec);
            return kept->held;
        }
    }
    // The records first, then the state that describes them: a state that does not match its
    // part is never resumed.
    if (move && records.size() == std::filesystem::file_size(source, ec) && !ec) {
        // The source can become the part by a rename only when it holds just the kept records. One
        // with a dropped tail would fail the size check in LoadPartialRead, so a trimmed copy is
        // written instead.
        std::filesystem::rename(source, PartPath(directory), ec);
        if (ec) throw IoError("Cannot keep " + source.string() + ": " + ec.message());
    } else {
        WriteFileSafely(PartPath(directory), records);
        if (move) std::filesystem::remove(source, ec);
    }
    IniDocument state;
    state.WriteString(kSection, "Probe", read.probeNumber);
    state.WriteInteger(kSection, "Memory", read.memory == Memory::Internal ? 0 : 1);
    state.WriteInteger(kSection, "Sensors", read.sensors);
    state.WriteInteger(kSection, "Announced", read.announced);
    state.WriteInteger(kSection, "Held", read.held);
    state.WriteString(kSection, "Last", FormatDateTime(read.last, DateTimeFormat::DateTimeSeconds));
    state.Save(StatePath(directory));
    return read.held;
}

void ForgetPartialRead(const std::filesystem::path& directory) {
    std::error_code ec;
    // LoadPartialRead needs both files, so once the state is gone, a part left behind by a failed
    // removal is not resumed. Failures are ignored for that reason too.
    std::filesystem::remove(StatePath(directory), ec);
    std::filesystem::remove(PartPath(directory), ec);
}

// Joins `rest`, the interval read later, to `held`. With 100 held, a `rest` of 30 and the last
// held key at index 4, records 0 to 4 of `rest` must equal 95 to 99 of `held`, and 5 to 29 are
// new. On a refusal `records` stays empty. With `whole` the result must reach `count` records;
// without it a shorter result is accepted, as after another broken transfer.
ResumedRecords MergeResumedRecords(std::string_view held, std::string_view rest,
                                   std::size_t recordLength, int count, bool whole) {
    ResumedRecords merged;
    const std::size_t l = recordLength;
    const std::size_t heldCount = held.size() / l;
    const std::size_t restCount = rest.size() / l;
    if (heldCount == 0 || count < 0 || heldCount > static_cast<std::size_t>(count)) {
        merged.refusal = KVO_TR_NOOP("kvo::Outcome",
                                     "The probe holds fewer measurements than it announced "
                                     "for the interrupted read: its memory was erased.");
        return merged;
    }
    // The interval starts on the day of the last record held: the records of that day up to it
    // come again, each one as it is held, the last one included.
    const std::string_view lastKey = RecordKey(held.substr((heldCount - 1) * l, l));
    // `restCount` stands for not found; an empty `rest` therefore ends in the refusal for records
    // that do not join.
    std::size_t join = restCount;
    for (std::size_t r = 0; r < restCount; ++r) {
        if (RecordKey(rest.substr(r * l, l)) == lastKey) {
            join = r;
            break;
        }
    }
    // `join + 1 <= heldCount` keeps heldCount - 1 - join + r from wrapping below zero, as it would
    // when `rest` has more records up to the match than are held.
    bool joins = join < restCount && join + 1 <= heldCount;
    for (std::size_t r = 0; joins && r < join; ++r) {
        joins = RecordKey(rest.substr(r * l, l)) ==
                RecordKey(held.substr((heldCount - 1 - join + r) * l, l));
    }
    // Where the keys join, every record sent again must be the one held, byte for byte: a
    // probe that sends the same measurement with other values is not the memory read before.
    for (std::size_t r = 0; joins && r <= join; ++r) {
        const std::size_t h = heldCount - 1 - join + r;
        const std::string_view a = rest.substr(r * l, l), b = held.substr(h * l, l);
        if (a == b) continue;
        // The records differ and have the same length, so both scans stop at a differing byte
        // before leaving the record.
        std::size_t first = 0;
        while (a[first] == b[first]) ++first;
        std::size_t last = l - 1;
        while (a[last] == b[last]) --last;
        merged.refusal = KVO_TR_NOOP("kvo::Outcome",
                                     "The probe sent a measurement already read with other "
                                     "values: it is not the memory of the interrupted read.");
        merged.detail = Message(
            KVO_TR_NOOP("kvo::Messages", "Measurement %1 (record %2 held): bytes %3 to %4 differ"),
            {RecordNumber(b), h + 1, first + 1, last + 1});
        return merged;
    }
    if (!joins) {
        merged.refusal = KVO_TR_NOOP("kvo::Outcome",
                                     "The probe no longer holds the measurements already read "
                                     "where they were: its memory was erased.");
        return merged;
    }
    merged.resent = static_cast<int>(join + 1);
    // In the example above, 100 + (30 - 4 - 1) = 125. With a count of 120, 20 new records are
    // appended and 5 left out.
    std::size_t total = heldCount + (restCount - join - 1);
    if (!whole) total = std::min(total, static_cast<std::size_t>(count));
    if (whole && total < static_cast<std::size_t>(count)) {
        merged.refusal =
            KVO_TR_NOOP("kvo::Outcome", "The probe sent fewer measurements than it announced.");
        return merged;
    }
    // Records the probe made after it gave its count are left out, as a full read leaves them.
    if (whole) total = static_cast<std::size_t>(count);
    merged.records.reserve(total * l);
    merged.records.append(held);
    merged.records.append(rest.substr((join + 1) * l, (total - heldCount) * l));
    return merged;
}

ReadAllDataResult ResumeReadAllData(ProbeLink& link, SerialLink& serial, WorkingCopy& workingCopy,
                                    const ReadAllDataRequest& request, ParameterBlock& block,
                                    MeasurementStore& store, ReadingSink& sink,
                                    const CancelCheck& abort) {
    ReadAllDataResult result;
    const auto lock = workingCopy.LockForRead();
    const std::filesystem::path& dir = workingCopy.Directory();
    // A refusal returns through here with the part files untouched; the bracket, once open,
    // disconnects as the function ends.
    const auto refuse = [&](std::string_view why) {
        result.outcome = FlowOutcome::ResumeRefused;
        result.refusal = why;
        return result;
    };
    const std::optional<PartialRead> part = LoadPartialRead(dir);
    if (!part)
        return refuse(KVO_TR_NOOP("kvo::Outcome", "There is no interrupted read to resume."));
    if (part->memory != request.memory) {
        return refuse(
            KVO_TR_NOOP("kvo::Outcome", "The interrupted read was a read of the other memory."));
    }
    ProbeBracket bracket(link, KindCheckFor(part->memory));
    if (!bracket.Ready()) {
        result.outcome = bracket.Status();
        return result;
    }
    sink.SetOperation(kReadingProbeText);
    // The probe's block goes into a copy: the caller's `block` is replaced only after probe
    // number, sensor count and counter have passed.
    ParameterBlock read = block;
    if (!link.ReadParameters(part->memory, /*withVersion=*/true, result.parameters, read)) {
        throw IoError("The probe's parameter block could not be read");
    }
    result.counter = result.parameters.Counter(part->memory);
    if (read.Field(0, master_field::kProbeNumber) != part->probeNumber ||
        read.SensorCount() != part->sensors) {
        return refuse(KVO_TR_NOOP("kvo::Outcome",
                                  "This is not the probe of the interrupted read (another probe "
                                  "number or another number of sensors)."));
    }
    if (result.counter < part->announced) {
        return refuse(KVO_TR_NOOP("kvo::Outcome",
                                  "The probe holds fewer measurements than it announced "
                                  "for the interrupted read: its memory was erased."));
    }
    block = std::move(read);
    sink.SetNextMaintenance(
        NextMaintenanceText(block.Field(0, master_field::kNextMaintenance), request.englishMonths));

    // From the day of the last record held to the probe's date (or that same day, when the
    // probe's clock is behind it).
    DateTime end = link.ReadClock();
    // Whole days are compared, with the time left out: a probe clock at 09:00 on the day of a last
    // record made at 14:00 is not behind.
    if (ToSeconds(DateTime{end.year, end.month, end.day}) <
        ToSeconds(DateTime{part->last.year, part->last.month, part->last.day})) {
        end = part->last;
    }
    const std::filesystem::path restPath = dir / "meas.rest";
    const std::filesystem::path cutPath = dir / kCutFileName;
    // Removes both scratch files on every later way out, errors included. keepCut runs before
    // that, so the records it needs are still there.
    struct Scratch {
        std::filesystem::path rest, cut;
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove(rest, ec);
            std::filesystem::remove(cut, ec);
        }
    } scratch{restPath, cutPath};
    std::error_code ec;
    std::filesystem::remove(cutPath, ec);  // only this transfer's records may be kept
    const std::size_t l = RecordLength(part->sensors);
    // A resume that stops in turn: the records it received that join those held make the
    // longer part. The records held now.
    const auto keepCut = [&]() -> int {
        std::error_code missing;
        if (!std::filesystem::exists(cutPath, missing)) return part->held;
        // `whole` is false, because fewer records than the counter are expected after a break.
        // Should they not join, or add nothing, the old part stands.
        const ResumedRecords joined = MergeResumedRecords(
            ReadBytes(dir / kPartFileName), ReadBytes(cutPath), l, result.counter, false);
        if (!joined.refusal.empty() ||
            joined.records.size() / l <= static_cast<std::size_t>(part->held)) {
            return part->held;
        }
        WriteFileSafely(cutPath, joined.records, Durability::Atomic);
        PartialRead longer = *part;
        longer.announced = result.counter;
        longer.held = static_cast<int>(joined.records.size() / l);
        return KeepPartialRead(dir, cutPath, /*move=*/true, longer);
    };
    const auto stopped = [&](const Message& fault) {
        // A failure while keeping the records must not hide the fault that stopped the transfer,
        // so it only changes the text.
        try {
            return KeptForResumeMessage(fault, keepCut(), std::string(kPartFileName));
        } catch (const std::exception&) {
            return Message(
                KVO_TR_NOOP("kvo::Messages", "%1. %2 is kept: the resume can be tried again"),
                {fault, std::string(kPartFileName)});
        }
    };
    int got = 0;
    sink.EnableCancel(true);
    try {
        // The dates carry no time of day, so the request starts with the last record's whole day;
        // the overlap this brings is what MergeResumedRecords joins on.
        got = RS_ProbeReadInterval(
            serial, MemorySelector(part->memory), FormatDateTime(part->last, DateTimeFormat::Date),
            FormatDateTime(end, DateTimeFormat::Date), block, restPath, sink, abort, cutPath);
    } catch (const IoError& e) {
        sink.EnableCancel(false);
        throw IoError(stopped(e.message()));
    } catch (const PortError& e) {
        sink.EnableCancel(false);
        throw PortError(stopped(e.message()));
    }
    sink.EnableCancel(false);
    bracket.Close();
    if (got == kIntervalCancelled) {
        result.outcome = FlowOutcome::Cancelled;
        // Counts the whole part, the records held before included.
        result.keptForResume = keepCut();
        return result;
    }

    ResumedRecords merged =
        MergeResumedRecords(ReadBytes(dir / kPartFileName), ReadBytes(restPath), l, result.counter);
    result.resent = merged.resent;
    if (!merged.refusal.empty()) {
        result.refusalDetail = merged.detail;
        return refuse(merged.refusal);
    }
    WriteFileSafely(workingCopy.DumpPath(), merged.records, Durability::Atomic);
    merged.records = {};
    result.outcome = ConvertAndInstallRead(workingCopy, block, store, sink,
                                           static_cast<std::uint64_t>(result.counter));
    if (result.outcome == FlowOutcome::Loaded) ForgetPartialRead(dir);
    return result;
}

}  // namespace kvo
