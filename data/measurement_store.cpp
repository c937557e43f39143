/*
 * Keeps a loaded file as narrow raw integer columns and turns them into doubles by formula when
 * values are asked for. A load calls PrepareRaw, which lays the columns out in one arena, then
 * Writer, through which the parts store blocks by number, and last KeepBlocks, which squeezes out
 * the invalid blocks and sets count_. Reads of one value, a stretch or a whole sequence share the
 * rules of Compute. Lines marked kOdd have their fields in odd_, which the reads search by line
 * and unit. A store that is not raw, and a sequence handed out by MutableValues, is read from the
 * doubles in values_ instead.
 */
#include "data/measurement_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "common/large_memory.h"
#include "common/parts.h"

namespace kvo {

namespace {

// The temperature formula over all 65536 raw codes, and the supply's over 256, computed once.
const double* TemperatureTable() {
    // Initialising a function-local static is thread-safe: parts that ask for the table at the
    // same moment wait for one of them to fill it, and later calls just return the pointer.
    static const std::unique_ptr<double[]> table = [] {
        auto t = std::make_unique<double[]>(65536);
        for (int raw = 0; raw < 65536; ++raw)
            t[static_cast<std::size_t>(raw)] = CalcTemperature(raw);
        return t;
    }();
    // The table lives until the program ends, so stores can keep this pointer and pass it on when
    // they are moved.
    return table.get();
}

const double* SupplyTable() {
    static const std::unique_ptr<double[]> table = [] {
        auto t = std::make_unique<double[]>(256);
        for (int raw = 0; raw < 256; ++raw) t[static_cast<std::size_t>(raw)] = CalcSupply(raw);
        return t;
    }();
    return table.get();
}

// Values computed a part at a time when a whole sequence is asked for.
constexpr std::size_t kComputePart = std::size_t{1} << 16;

}  // namespace

// Whoever set beforeChange_ is told while the columns still exist, so it can let go of pointers
// and spans into them.
MeasurementStore::~MeasurementStore() {
    if (beforeChange_) beforeChange_();
}

MeasurementStore& MeasurementStore::operator=(MeasurementStore&& other) noexcept {
    // Without this return a self-assignment would end in ClearStore and lose the data.
    if (this == &other) return *this;
    // Both stores are about to change, so the callbacks of both run before anything moves. The
    // callbacks themselves stay where they are, and generation_ is counted up rather than taken
    // over.
    Changing();
    other.Changing();
    count_ = std::exchange(other.count_, 0);
    sensors_ = std::exchange(other.sensors_, 0);
    timestamps_ = std::move(other.timestamps_);
    // Points into arena_, like the pointers in master_ and sensorRaw_, so it has to move along
    // with the arena; the null left behind keeps the other store from reaching memory it no longer
    // owns.
    timeSeconds_ = std::exchange(other.timeSeconds_, nullptr);
    wideTimes_ = std::move(other.wideTimes_);
    values_ = std::move(other.values_);
    present_ = std::exchange(other.present_, {});
    first_ = std::exchange(other.first_, std::nullopt);
    last_ = std::exchange(other.last_, std::nullopt);
    sensorConfig_ = std::exchange(other.sensorConfig_, {});
    raw_ = std::exchange(other.raw_, false);
    master_ = std::exchange(other.master_, {});
    arena_ = std::move(other.arena_);
    arenaBytes_ = std::exchange(other.arenaBytes_, 0);
    sensorRaw_ = std::exchange(other.sensorRaw_, {});
    odd_ = std::move(other.odd_);
    formulas_ = std::move(other.formulas_);
    formulasReady_ = other.formulasReady_;
    radonTable_ = std::move(other.radonTable_);
    // The two tables are shared by all stores and owned by none, so copying the pointer is enough.
    temperatureTable_ = other.temperatureTable_;
    supplyTable_ = other.supplyTable_;
    computed_ = std::exchange(other.computed_, {});
    written_ = std::exchange(other.written_, {});
    // Brings the moved-from store to the same empty state as a cleared one, including
    // formulasReady_, which was copied and not reset above.
    other.ClearStore();
    return *this;
}

// Channels and slots count from 1 and the slots of one channel lie side by side: channel 3, slot 2
// gives 2 * kSlotCount + 1. The range check also covers the callers that use the result without a
// check of their own.
std::size_t MeasurementStore::Index(int channelNumber, int slot) {
    if (channelNumber < 1 || channelNumber > kChannelCount || slot < 1 || slot > kSlotCount) {
        throw std::out_of_range("channel or unit slot out of range");
    }
    return static_cast<std::size_t>((channelNumber - 1) * kSlotCount + (slot - 1));
}

// Has to run before the data is touched: the callback may still read the old contents, and the new
// generation_ then marks what was derived from them as out of date.
void MeasurementStore::Changing() {
    if (beforeChange_) beforeChange_();
    ++generation_;
}

// Drops the flags but not the doubles: the next Values() call on a raw store sees computed_ unset
// and fills the sequence again.
void MeasurementStore::DropComputed() {
    computed_.fill(false);
    written_.fill(false);
}

void MeasurementStore::ClearStore() {
    Changing();
    // The memory stays for the next load, which then costs no fresh pages.
    timestamps_.clear();
    // The column belongs to arena_, which is kept; a null here is what tells the other methods
    // that the times are in timestamps_.
    timeSeconds_ = nullptr;
    wideTimes_.clear();
    for (auto& v : values_) v.clear();
    count_ = 0;
    sensors_ = 0;
    present_.fill(false);
    first_.reset();
    last_.reset();
    raw_ = false;
    odd_.clear();
    formulas_.reset();
    formulasReady_ = false;
    DropComputed();
}

// Swapping with an empty temporary gives the memory back, which clear() alone would not do. The
// column pointers are reset along with the arena, so none is left pointing into freed memory.
void MeasurementStore::ReleaseMemory() {
    ClearStore();
    LargeVector<std::int64_t>().swap(timestamps_);
    for (auto& v : values_) LargeVector<double>().swap(v);
    timeSeconds_ = nullptr;
    arena_.reset();
    arenaBytes_ = 0;
    master_ = MasterColumns();
    sensorRaw_.fill(SensorColumns());
    std::vector<OddLine>().swap(odd_);
    std::vector<Radon>().swap(radonTable_);
}

// Decides which sequences exist. The number of sensors is forced into 0..kSlotCount, so the slots
// below stay within what Index accepts.
void MeasurementStore::Configure(int sensors) {
    Changing();
    sensors_ = std::clamp(sensors, 0, kSlotCount);
    present_.fill(false);
    for (int c = 1; c <= kChannelCount; ++c) {
        // Master channels live in slot 1 alone. With 3 sensors a sensor channel gets slots 1 to 3
        // and a master channel gets slot 1, while the other slots answer as absent.
        const int slots = IsSensorChannel(c) ? sensors_ : 1;
        for (int s = 1; s <= slots; ++s) present_[Index(c, s)] = true;
    }
    // Slots this file does not fill give their memory back; the others keep theirs for reuse.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (!present_[i]) LargeVector<double>().swap(values_[i]);
    }
    raw_ = false;
    // A store that stops being raw keeps its times as whole 64-bit values. After ClearStore, as in
    // a load, the pointer is null and there is nothing to widen.
    if (timeSeconds_ != nullptr) WidenTimes(count_);
    DropComputed();
}

void MeasurementStore::SetLengthForFill(std::size_t records) {
    Changing();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (present_[i]) SizeForFill(values_[i], records);
    }
    // Must come before timestamps_ is sized: WidenTimes replaces that vector with one of count_
    // entries, so in the other order the requested length would be lost.
    if (timeSeconds_ != nullptr) WidenTimes(count_);
    SizeForFill(timestamps_, records);
    // Growing does not make the new records count, since their values are still to be written;
    // SetCount admits them afterwards. Shrinking takes effect at once.
    count_ = std::min(count_, records);
}

void MeasurementStore::SetCount(std::size_t count) {
    Changing();
    // With the 32-bit column in use timestamps_ is not the measure of what is held, so the count
    // can then only go down. Otherwise it may rise up to the length made by SetLengthForFill.
    count_ = std::min(count, timeSeconds_ != nullptr ? count_ : timestamps_.size());
}

std::int64_t* MeasurementStore::MutableTimestamps() {
    Changing();
    // Callers write 64-bit times, which the 32-bit column cannot take, so the times are converted
    // first. The pointer returned is good until timestamps_ is next resized or replaced.
    if (timeSeconds_ != nullptr) WidenTimes(count_);
    return timestamps_.data();
}

// Rebuilds the times from their offsets to kTimeBase. n must not exceed the blocks the column was
// laid out for. The new vector is complete before timeSeconds_ is nulled, because that pointer is
// the source.
void MeasurementStore::WidenTimes(std::size_t n) {
    LargeVector<std::int64_t> whole;
    SizeForFill(whole, n);
    for (std::size_t k = 0; k < n; ++k) whole[k] = kTimeBase + timeSeconds_[k];
    timestamps_ = std::move(whole);
    timeSeconds_ = nullptr;
}

// Appending can move the whole vector, hence the lock against other threads. The order of the
// entries does not matter: KeepBlocks puts each time in place by its block number.
void MeasurementStore::KeepWideTime(std::size_t b, std::int64_t t) {
    const std::lock_guard<std::mutex> lock(*computing_);
    wideTimes_.emplace_back(b, t);
}

bool MeasurementStore::Holds(int channelNumber, int slot) const {
    return present_[Index(channelNumber, slot)];
}

std::span<const double> MeasurementStore::Values(int channelNumber, int slot) const {
    const std::size_t i = Index(channelNumber, slot);
    // An absent sequence gives an empty span, not count_ zeros as CopyValues does, so callers must
    // look at the size before they index.
    if (!present_[i]) return {};
    if (raw_) {
        // Computes on the first request and keeps the result. The lock is held throughout, so a
        // second thread asking for the same sequence waits and then finds computed_ set instead of
        // filling the same memory.
        const std::lock_guard<std::mutex> lock(*computing_);
        if (!computed_[i]) {
            LargeVector<double>& v = values_[i];
            SizeForFill(v, count_);
            // Rounded up so that the remainder gets a part too: 100000 lines make (100000 + 65535)
            // / 65536 = 2 parts, the second with the last 34464 lines.
            const std::size_t parts = (count_ + kComputePart - 1) / kComputePart;
            RunParts(parts, [&](std::size_t p, const PartStop&) {
                const std::size_t begin = p * kComputePart;
                Compute(channelNumber, slot, begin, std::min(kComputePart, count_ - begin),
                        v.data() + begin);
            });
            // Set after the whole sequence is filled, so an exception on the way leaves it to be
            // computed again by the next call.
            computed_[i] = true;
        }
    }
    // The length is count_ and not the vector's own size, which can be larger after
    // SetLengthForFill.
    return {values_[i].data(), count_};
}

double* MeasurementStore::MutableValues(int channelNumber, int slot) {
    Changing();
    const std::size_t i = Index(channelNumber, slot);
    if (!present_[i]) return nullptr;
    // The sequence is filled with its computed values first because the caller may write just some
    // of them; the others must still read as before.
    if (raw_) {
        // A loaded file's sequence written over: its values from now on are the ones held.
        Values(channelNumber, slot);
        // From here on the reads take this sequence from values_ and no longer from the raw
        // columns. Other sequences are not affected, even those computed from the same raw fields.
        written_[i] = true;
    }
    return values_[i].data();
}

// The caller must keep k below count_; it is not checked. An absent sequence reads as 0.0.
double MeasurementStore::Value(int channelNumber, int slot, std::size_t k) const {
    const std::size_t i = Index(channelNumber, slot);
    if (!present_[i]) return 0.0;
    if (!raw_ || written_[i]) return values_[i][k];
    // One value read where a chart draws or a cursor stands: the common case straight from the
    // columns, as Compute gives it; an odd line or a coefficient that can fail through Compute.
    const bool sensor = IsSensorChannel(channelNumber);
    // A sensor's mark shares a 32-bit word with its radon count, while the master's marks have a
    // column of their own.
    const std::uint32_t mark =
        sensor ? MarkOf(sensorRaw_[static_cast<std::size_t>(slot)].countMark[k]) : master_.mark[k];
    // The columns do not hold an odd line's numbers, and without formulasReady_ the radon table is
    // empty, so both cases go through Compute for a stretch of one line.
    if ((mark & kOdd) || !formulasReady_) {
        double v = 0.0;
        Compute(channelNumber, slot, k, 1, &v);
        return v;
    }
    if (!sensor) {
        // No kStored test is needed for the master: KeepBlocks has removed the blocks without a
        // valid master line, so lines below count_ have one.
        switch (channelNumber) {
            case channel::kBattery:
                return formulas_->CalcBattery(master_.battery[k]);
            case channel::kReset:
                return master_.reset[k];
            case channel::kFtpError:
                return master_.ftp[k];
            default:
                // Status channels follow one another from kFirstStatusBit, so the distance to it
                // is the bit number: two channels further on reads bit 2 and gives 0 or 1.
                return (master_.status[k] >> (channelNumber - channel::kFirstStatusBit)) & 1;
        }
    }
    // A sensor line that was missing or did not convert reads as 0 on every channel. The test must
    // come first, since nothing here vouches for the column entries of such a line.
    if (!(mark & kStored)) return 0.0;
    const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
    switch (channelNumber) {
        case channel::kRadonPulses:
        case channel::kRadonBq: {
            const Radon r = ReadyRadon(slot, CountOf(s.countMark[k]));
            return channelNumber == channel::kRadonPulses ? r.pulses : r.bq;
        }
        case channel::kPluviometer:
            return s.pluvio[k];
        case channel::kTemperature:
            return temperatureTable_[s.temperature[k]];
        case channel::kPressure:
            // Pressure is corrected with the temperature of the same line, so it reads two
            // columns.
            return formulas_->ReadyPressure(s.pressure[k], slot,
                                            temperatureTable_[s.temperature[k]]);
        case channel::kHumidity:
            return s.humidity[k];
        case channel::kSupply:
            return supplyTable_[s.supply[k]];
        default:  // channel::kShocks
            return (mark & kShock) ? static_cast<double>(slot) : 0.0;
    }
}

namespace {

// A hint to the processor that changes no result; with other compilers it does nothing.
void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

// Makes the same choices as Value, so that the addresses fetched are the ones Value will read. A
// channel that changes its columns there has to change here too.
void MeasurementStore::PrefetchValue(int channelNumber, int slot, std::size_t k) const {
    const std::size_t i = Index(channelNumber, slot);
    // Past the end there is no element whose address could be formed, so k is checked here, unlike
    // in Value.
    if (!present_[i] || k >= count_) return;
    if (!raw_ || written_[i]) {
        Prefetch(values_[i].data() + k);
        return;
    }
    if (!IsSensorChannel(channelNumber)) {
        switch (channelNumber) {
            case channel::kBattery:
                Prefetch(master_.battery + k);
                break;
            case channel::kReset:
                Prefetch(master_.reset + k);
                break;
            case channel::kFtpError:
                Prefetch(master_.ftp + k);
                break;
            default:
                Prefetch(master_.status + k);
                break;
        }
        Prefetch(master_.mark + k);
        return;
    }
    const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
    // Every sensor channel needs the mark, and radon and shocks need nothing more, which is why
    // they fall to the empty default below.
    Prefetch(s.countMark + k);
    switch (channelNumber) {
        case channel::kPluviometer:
            Prefetch(s.pluvio + k);
            break;
        case channel::kPressure:
            Prefetch(s.pressure + k);
            Prefetch(s.temperature + k);
            break;
        case channel::kTemperature:
            Prefetch(s.temperature + k);
            break;
        case channel::kHumidity:
            Prefetch(s.humidity + k);
            break;
        case channel::kSupply:
            Prefetch(s.supply + k);
            break;
        default:
            break;
    }
}

void MeasurementStore::CopyValues(int channelNumber, int slot, std::size_t begin,
                                  std::span<double> out) const {
    // For so few values the setup in Compute, with its search for odd lines, would cost more than
    // the values themselves.
    if (out.size() <= 4) {
        // A point and its neighbours.
        for (std::size_t j = 0; j < out.size(); ++j) out[j] = Value(channelNumber, slot, begin + j);
        return;
    }
    const std::size_t i = Index(channelNumber, slot);
    if (!present_[i]) {
        std::fill(out.begin(), out.end(), 0.0);
    } else if (raw_ && !written_[i]) {
        // Works straight into the caller's buffer: no lock is taken and no whole sequence is kept,
        // unlike in Values.
        Compute(channelNumber, slot, begin, out.size(), out.data());
    } else {
        std::copy_n(values_[i].data() + begin, out.size(), out.data());
    }
}

MeasurementStore::Extremes MeasurementStore::ExtremesOf(int channelNumber, int slot,
                                                        std::size_t begin, std::size_t n) const {
    Extremes e{};
    constexpr std::size_t kPart = 1024;
    double part[kPart];
    // Starting from opposite infinities lets the first value replace both. With n = 0 they are
    // returned as they are, so a lowest above the highest means no values.
    e.lo = std::numeric_limits<double>::infinity();
    e.hi = -e.lo;
    for (std::size_t k = begin; k < begin + n; k += kPart) {
        // The last part is shorter: 2500 values are read as 1024, 1024 and 452.
        const std::size_t m = std::min(kPart, begin + n - k);
        CopyValues(channelNumber, slot, k, {part, m});
        for (std::size_t i = 0; i < m; ++i) {
            // The running value stands first on purpose: std::min and std::max return their first
            // argument when the comparison is false, so a NaN is passed over instead of spreading.
            e.lo = std::min(e.lo, part[i]);
            e.hi = std::max(e.hi, part[i]);
        }
    }
    return e;
}

namespace {

// Lowest, highest and sum of `n` whole numbers get(0..n-1) below 2^32, as doubles. Every partial
// sum of such numbers is a whole number far below 2^53, which a double holds exactly: the sum in
// integers is the double that adding them one after another gives, and equal whole numbers are
// the same double, whichever of them a minimum keeps.
template <typename Get>
MeasurementStore::Statistics WholeNumberStatistics(std::size_t n, Get get) {
    std::uint64_t sum = 0;
    std::uint32_t lo = std::numeric_limits<std::uint32_t>::max(), hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = get(i);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Without this case an empty range would give the start values 4294967295 and 0, which look
    // like real figures; the infinities agree with what the plain way in StatisticsOf gives.
    if (n == 0)
        return {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                0.0};
    return {static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(sum)};
}

}  // namespace

// Integer shortcut for channels whose values are whole numbers. It returns false with `out`
// untouched when it does not apply, and StatisticsOf then takes the plain way.
bool MeasurementStore::WholeNumberStatisticsOf(const Sequence& q, std::size_t begin, std::size_t n,
                                               Statistics& out) const {
    const int c = q.channel, slot = q.slot;
    const std::size_t index = Index(c, slot);
    const bool whole = c == channel::kPluviometer || c == channel::kHumidity ||
                       c == channel::kShocks || c >= channel::kFirstStatusBit;
    // The columns must be the whole truth for the range: a sequence written over lives in values_,
    // and an odd line's numbers are in odd_.
    if (!whole || !raw_ || !present_[index] || written_[index] || OddIn(begin, n)) return false;
    // The same values as Compute gives: no formula, 0 for a line not stored.
    if (!IsSensorChannel(c)) {
        const MasterColumns& m = master_;
        if (c == channel::kReset) {
            out = WholeNumberStatistics(
                n, [&](std::size_t i) -> std::uint32_t { return m.reset[begin + i]; });
        } else if (c == channel::kFtpError) {
            out = WholeNumberStatistics(
                n, [&](std::size_t i) -> std::uint32_t { return m.ftp[begin + i]; });
        } else {
            const int bit = c - channel::kFirstStatusBit;
            out = WholeNumberStatistics(n, [&](std::size_t i) -> std::uint32_t {
                return (m.status[begin + i] >> bit) & 1u;
            });
        }
        return true;
    }
    const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
    const std::uint32_t* countMark = s.countMark + begin;
    if (c == channel::kShocks) {
        // A shock counts as the slot number, so the sum for slot 3 with 5 shocks is 15.
        const auto shock = static_cast<std::uint32_t>(slot);
        out = WholeNumberStatistics(n, [&](std::size_t i) -> std::uint32_t {
            return (MarkOf(countMark[i]) & kShock) ? shock : 0u;
        });
        return true;
    }
    const std::uint16_t* v = (c == channel::kPluviometer ? s.pluvio : s.humidity) + begin;
    out = WholeNumberStatistics(n, [&](std::size_t i) -> std::uint32_t {
        return (MarkOf(countMark[i]) & kStored) ? v[i] : 0u;
    });
    return true;
}

void MeasurementStore::StatisticsOf(std::span<const Sequence> sequences, std::size_t begin,
                                    std::size_t n, Statistics* out) const {
    // The others the plain way, a part at a time, four sequences side by side: each one's
    // figures are still made in order, and four chains of additions keep the processor busy
    // where one would wait for each addition to finish.
    constexpr std::size_t kSide = 4, kPart = 512;
    // Holds positions in `sequences`, not the sequences themselves, so that each result goes back
    // to its own place in `out`.
    std::size_t plain[kSide];
    std::size_t waiting = 0;
    auto run = [&] {
        double part[kSide][kPart];
        double lo[kSide], hi[kSide], sum[kSide];
        for (std::size_t j = 0; j < kSide; ++j) {
            lo[j] = std::numeric_limits<double>::infinity();
            hi[j] = -lo[j];
            sum[j] = 0.0;
            // The inner loop below runs over all four lanes whatever `waiting` is, so unused lanes
            // need defined numbers to work on. Their results are not copied out.
            if (j >= waiting) std::fill(part[j], part[j] + kPart, 0.0);
        }
        for (std::size_t k = begin; k < begin + n; k += kPart) {
            const std::size_t m = std::min(kPart, begin + n - k);
            for (std::size_t j = 0; j < waiting; ++j) {
                const Sequence& q = sequences[plain[j]];
                CopyValues(q.channel, q.slot, k, {part[j], m});
            }
            for (std::size_t i = 0; i < m; ++i) {
                for (std::size_t j = 0; j < kSide; ++j) {
                    const double v = part[j][i];
                    lo[j] = std::min(lo[j], v);
                    hi[j] = std::max(hi[j], v);
                    sum[j] += v;
                }
            }
        }
        for (std::size_t j = 0; j < waiting; ++j) out[plain[j]] = {lo[j], hi[j], sum[j]};
        waiting = 0;
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        if (WholeNumberStatisticsOf(sequences[i], begin, n, out[i])) continue;
        plain[waiting++] = i;
        // Six sequences for the plain way run as a group of four here and the remaining two after
        // the loop.
        if (waiting == kSide) run();
    }
    if (waiting > 0) run();
}

void MeasurementStore::CopyRadon(int slot, std::size_t begin, std::span<double> pulses,
                                 std::span<double> bq) const {
    // The length comes from `pulses`; `bq` must be at least as long.
    const std::size_t n = pulses.size();
    // One table lookup gives both figures, but that holds only while both channels still come from
    // the raw columns. If either was written over, or the range has an odd line, each is copied by
    // itself.
    if (raw_ && formulasReady_ && present_[Index(channel::kRadonBq, slot)] &&
        !written_[Index(channel::kRadonBq, slot)] &&
        !written_[Index(channel::kRadonPulses, slot)] && !OddIn(begin, n)) {
        // Compute's plain loop for both channels at once.
        const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
        const std::uint32_t* countMark = s.countMark + begin;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t w = countMark[i];
            const Radon r = (MarkOf(w) & kStored) ? ReadyRadon(slot, CountOf(w)) : Radon{0.0, 0.0};
            pulses[i] = r.pulses;
            bq[i] = r.bq;
        }
        return;
    }
    CopyValues(channel::kRadonPulses, slot, begin, pulses);
    CopyValues(channel::kRadonBq, slot, begin, bq);
}

// Fills `table` row by row, one column per sequence; it needs room for rows * sequences.size()
// doubles. Working in blocks of 256 rows keeps the stretch of the table being written small.
void MeasurementStore::CopyRows(std::span<const Sequence> sequences, std::size_t begin,
                                std::size_t rows, double* table) const {
    constexpr std::size_t kRows = 256;
    double column[kRows];
    const std::size_t width = sequences.size();
    for (std::size_t r0 = 0; r0 < rows; r0 += kRows) {
        const std::size_t n = std::min(kRows, rows - r0);
        for (std::size_t j = 0; j < width; ++j) {
            CopyValues(sequences[j].channel, sequences[j].slot, begin + r0, {column, n});
            // With 3 sequences, row 2 of sequence 1 lands at 2 * 3 + 1 = 7.
            for (std::size_t i = 0; i < n; ++i) table[(r0 + i) * width + j] = column[i];
        }
    }
}

// ---- The loader's side -------------------------------------------------------------------

void MeasurementStore::PrepareRaw(int sensors, std::size_t blocks, const ParameterBlock& block) {
    Configure(sensors);
    // The double sequences are only for what Values() computes: their memory goes.
    for (auto& v : values_) LargeVector<double>().swap(v);
    // Has to follow Configure, which sets raw_ to false.
    raw_ = true;
    const auto units = static_cast<std::size_t>(sensors_);
    temperatureTable_ = TemperatureTable();
    supplyTable_ = SupplyTable();
    formulas_ = std::make_unique<Formulas>(block);
    formulasReady_ = formulas_->Ready(sensors_);
    radonTable_.clear();
    // The table is filled only when no coefficient can fail. Otherwise it stays empty, so
    // ReadyRadon may be used only where formulasReady_ was tested.
    if (formulasReady_) {
        // One row more than there are sensors, so that the sensor number is the row number: sensor
        // 2 with count 5 is at 2 * kRadonCodes + 5, and row 0 stays unused.
        radonTable_.resize((units + 1) * kRadonCodes);
        for (int s = 1; s <= sensors_; ++s) {
            for (std::uint32_t count = 0; count < kRadonCodes; ++count) {
                Radon& r = radonTable_[static_cast<std::size_t>(s) * kRadonCodes + count];
                formulas_->ReadyRadon(count, s, r.pulses, r.bq);
            }
        }
    }
    odd_.clear();
    wideTimes_.clear();
    LargeVector<std::int64_t>().swap(timestamps_);
    // The columns one after another, each starting on a cache line of its own: a first pass
    // measures the arena, the second places them in it.
    const std::size_t padded = (blocks + 63) / 64 * 64;
    // Column lengths are rounded up to a multiple of 64 elements, so every offset is a multiple of
    // 64 bytes whatever the element size: 100 blocks take 128 elements, 128 bytes in a one-byte
    // column and 512 in a four-byte one.
    auto place = [&](unsigned char* base) {
        std::size_t at = 0;
        auto take = [&](auto*& column) {
            using Column = std::remove_reference_t<decltype(column)>;
            // With no base the pointers become null and only the size is added up. As both passes
            // run the same calls, the offsets agree with the size measured.
            column = base != nullptr ? reinterpret_cast<Column>(base + at) : nullptr;
            at += sizeof(*column) * padded;
        };
        take(timeSeconds_);
        take(master_.battery);
        take(master_.reset);
        take(master_.mark);
        take(master_.status);
        take(master_.ftp);
        // Slots above the new number of sensors must not keep pointers from an earlier file, whose
        // arena may be gone.
        sensorRaw_.fill(SensorColumns());
        for (int s = 1; s <= sensors_; ++s) {
            SensorColumns& c = Sensor(s);
            take(c.countMark);
            take(c.pluvio);
            take(c.temperature);
            take(c.pressure);
            take(c.humidity);
            take(c.supply);
        }
        return at;
    };
    const std::size_t bytes = place(nullptr);
    // An arena that is large enough is reused unless it is wasteful. If 10 MiB are needed, one of
    // up to 21 MiB stays and one of 30 MiB is replaced.
    if (bytes > arenaBytes_ || arenaBytes_ > 2 * bytes + (std::size_t{1} << 20)) {
        // The old arena goes first so that the two never take memory together. The measuring pass
        // has already nulled the column pointers, and arenaBytes_ is 0 meanwhile, so a failed
        // allocation leaves nothing that claims memory.
        arena_.reset();
        arenaBytes_ = 0;
        arena_.reset(AllocateLarge(bytes));
        arenaBytes_ = bytes;
    }
    place(static_cast<unsigned char*>(arena_.get()));
    // A block the load does not reach (the file became shorter while it was read) gives no
    // measurement: the arena holds an earlier load's bytes.
    std::memset(master_.mark, 0, blocks);
    // Readers see no measurements until KeepBlocks sets the final count.
    count_ = 0;
}

// The writer carries copies of the column pointers, so it must be asked for after PrepareRaw and
// is of no use once the arena is replaced or released.
MeasurementStore::RawWriter MeasurementStore::Writer() {
    Changing();
    RawWriter w;
    w.store_ = this;
    w.times_ = timeSeconds_;
    w.master_ = master_;
    w.sensors_ = sensorRaw_;
    return w;
}

// Lines arrive in whatever order the parts meet them. Odd and OddIn search by halves, so they can
// be relied on only after KeepBlocks has sorted the list.
void MeasurementStore::KeepOdd(const OddLine& line) {
    const std::lock_guard<std::mutex> lock(*computing_);
    odd_.push_back(line);
}

// Ends a load, after all parts have finished writing: from here on a line's index is its
// measurement number and no longer its block number in the file.
void MeasurementStore::KeepBlocks(std::size_t blocks) {
    Changing();
    std::sort(odd_.begin(), odd_.end());
    if (!wideTimes_.empty()) {
        // A date the 32 bits do not hold: the whole file's timestamps whole.
        WidenTimes(blocks);
        // Still addressed by block number, so this has to happen before the columns are compacted.
        for (const auto& [b, t] : wideTimes_) timestamps_[b] = t;
        wideTimes_.clear();
    }
    std::size_t count = 0;
    // Adding the masked mark counts blocks only as long as kStored is the bit with value 1.
    for (std::size_t b = 0; b < blocks; ++b) count += master_.mark[b] & kStored;
    if (count != blocks) {
        // The measurements of the valid blocks (their master marks say which) to the front of
        // every column, in order; the marks themselves last.
        const std::uint8_t* mark = master_.mark;
        auto valid = [mark](std::size_t b) { return (mark[b] & kStored) != 0; };
        // Works in place, because w does not run ahead of b and an element is read before its
        // place is overwritten. If block 1 of 4 is invalid, elements 2 and 3 move to 1 and 2.
        auto compact = [&](auto* v) {
            std::size_t w = 0;
            for (std::size_t b = 0; b < blocks; ++b) {
                if (valid(b)) v[w++] = v[b];
            }
        };
        // WidenTimes above leaves timeSeconds_ null, so the times are compacted in whichever form
        // they now have.
        if (timeSeconds_ != nullptr) {
            compact(timeSeconds_);
        } else {
            compact(timestamps_.data());
        }
        compact(master_.battery);
        compact(master_.reset);
        compact(master_.status);
        compact(master_.ftp);
        for (int s = 1; s <= sensors_; ++s) {
            SensorColumns& c = Sensor(s);
            compact(c.countMark);
            compact(c.pluvio);
            compact(c.temperature);
            compact(c.pressure);
            compact(c.humidity);
            compact(c.supply);
        }
        // The odd lines of kept blocks, renumbered by measurement.
        std::vector<OddLine> kept;
        // k counts the valid blocks before b. Since odd_ is sorted, b only moves forward, and
        // several units of one block get the same number. With blocks 0 and 2 dropped, an odd line
        // of block 3 becomes measurement 1.
        std::size_t b = 0, k = 0;
        for (OddLine& o : odd_) {
            for (; b < o.k; ++b) k += valid(b);
            if (valid(o.k)) {
                o.k = k;
                kept.push_back(o);
            }
        }
        odd_ = std::move(kept);
        // `valid` reads this very column, so compacting it any earlier would pick the wrong
        // elements in the columns after it.
        compact(master_.mark);
    }
    count_ = count;
    DropComputed();
}

// The entry must exist, as the result of the search is used without a check; callers ask only for
// a line and unit whose mark has kOdd. Unit 0 is the master.
const MeasurementStore::OddLine& MeasurementStore::Odd(std::size_t k, int unit) const {
    OddLine key;
    key.k = k;
    key.unit = unit;
    return *std::lower_bound(odd_.begin(), odd_.end(), key);
}

// The result is thrown away: the call is made for the exception a bad coefficient raises, so that
// the load stops at the line that causes it and not a later read.
void MeasurementStore::CheckFormulas(const MasterFields& m) const {
    formulas_->CalcBattery(m.battery);
}

// Covers the sensor channels that depend on coefficients, radon and pressure. Temperature needs
// none and is computed here as input to the pressure.
void MeasurementStore::CheckFormulas(int sensor, const SensorFields& f) const {
    double pulses = 0.0, bq = 0.0;
    formulas_->FastRadon(f.count, sensor, pulses, bq);
    formulas_->FastPressure(f.pressure, sensor, CalcTemperature(f.temperature));
}

// ---- The formula path ----------------------------------------------------------------------

void MeasurementStore::Compute(int c, int slot, std::size_t begin, std::size_t n,
                               double* out) const {
    const Formulas& f = *formulas_;
    // The slot plays no part for a master channel. The fast and slow paths below must give equal
    // values, since which one runs depends only on where a stretch begins and ends.
    if (!IsSensorChannel(c)) {
        const MasterColumns& m = master_;
        const std::uint8_t* mark = m.mark + begin;
        // The battery is the one master channel with a formula, so the others can take the fast
        // path even when a coefficient can fail.
        if (!OddIn(begin, n) && (formulasReady_ || c != channel::kBattery)) {
            // The fast path: every line of the stretch in the columns.
            if (c == channel::kBattery) {
                for (std::size_t i = 0; i < n; ++i) out[i] = f.CalcBattery(m.battery[begin + i]);
            } else if (c == channel::kReset) {
                for (std::size_t i = 0; i < n; ++i) out[i] = m.reset[begin + i];
            } else if (c == channel::kFtpError) {
                for (std::size_t i = 0; i < n; ++i) out[i] = m.ftp[begin + i];
            } else {
                const int bit = c - channel::kFirstStatusBit;
                for (std::size_t i = 0; i < n; ++i) out[i] = (m.status[begin + i] >> bit) & 1;
            }
            return;
        }
        auto fields = [&](std::size_t i) -> MasterFields {
            const std::size_t k = begin + i;
            if (mark[i] & kOdd) return Odd(k, 0).master;
            // The leading 0 stands for a field that no channel here reads.
            return {0, m.battery[k], m.status[k], m.reset[k], m.ftp[k]};
        };
        if (c == channel::kBattery) {
            for (std::size_t i = 0; i < n; ++i) out[i] = f.CalcBattery(fields(i).battery);
        } else if (c == channel::kReset) {
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<double>(fields(i).reset);
        } else if (c == channel::kFtpError) {
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<double>(fields(i).ftp);
        } else {
            const int bit = c - channel::kFirstStatusBit;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<double>((fields(i).status >> bit) & 1);
        }
        return;
    }
    const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
    auto mark = [&](std::size_t i) { return MarkOf(s.countMark[begin + i]); };
    // What follows is for a stretch with an odd line or with coefficients that can fail; there
    // each line is looked at by itself.
    if (formulasReady_ && !OddIn(begin, n)) {
        ComputeReady(c, slot, begin, n, out);
        return;
    }
    const double* temperature = TemperatureTable();
    const double* supply = SupplyTable();
    // A stored line's fields; 0 for every channel of one that is not.
    auto fields = [&](std::size_t i) -> SensorFields {
        const std::size_t k = begin + i;
        // The mark decides line by line, so a single odd line does not send its neighbours to the
        // search in odd_.
        if (mark(i) & kOdd) return Odd(k, slot).sensor;
        return {CountOf(s.countMark[k]),
                s.pluvio[k],
                s.temperature[k],
                s.pressure[k],
                s.supply[k],
                s.humidity[k],
                0};
    };
    auto temperatureOf = [&](std::int64_t raw) {
        // An odd line can hold a raw value outside the table, such as -1 or 70000, which then goes
        // through the formula itself.
        return raw >= 0 && raw < 65536 ? temperature[raw] : CalcTemperature(raw);
    };
    // One loop per channel: the value of every stored line, 0 for the others.
    auto each = [&](auto valueOf) {
        // valueOf runs for stored lines only, so a line without data gives 0 and cannot make a
        // formula fail.
        for (std::size_t i = 0; i < n; ++i) out[i] = (mark(i) & kStored) ? valueOf(i) : 0.0;
    };
    switch (c) {
        case channel::kRadonPulses:
        case channel::kRadonBq: {
            const bool wantPulses = c == channel::kRadonPulses;
            each([&](std::size_t i) {
                double pulses = 0.0, bq = 0.0;
                // The Ready functions are for coefficients known not to fail; the Fast ones do the
                // same work where a failure is still possible, and are what CheckFormulas tried
                // during the load.
                if (formulasReady_)
                    f.ReadyRadon(fields(i).count, slot, pulses, bq);
                else
                    f.FastRadon(fields(i).count, slot, pulses, bq);
                return wantPulses ? pulses : bq;
            });
            break;
        }
        case channel::kPluviometer:
            each([&](std::size_t i) { return static_cast<double>(fields(i).pluvio); });
            break;
        case channel::kTemperature:
            each([&](std::size_t i) { return temperatureOf(fields(i).temperature); });
            break;
        case channel::kPressure:
            each([&](std::size_t i) {
                const SensorFields r = fields(i);
                const double t = temperatureOf(r.temperature);
                return formulasReady_ ? f.ReadyPressure(r.pressure, slot, t)
                                      : f.FastPressure(r.pressure, slot, t);
            });
            break;
        case channel::kHumidity:
            each([&](std::size_t i) { return static_cast<double>(fields(i).humidity); });
            break;
        case channel::kSupply:
            each([&](std::size_t i) {
                const std::int64_t raw = fields(i).supply;
                return raw >= 0 && raw < 256 ? supply[raw] : CalcSupply(raw);
            });
            break;
        default:  // channel::kShocks
            each([&](std::size_t i) {
                return (mark(i) & kShock) ? static_cast<double>(slot) : 0.0;
            });
            break;
    }
}

bool MeasurementStore::OddIn(std::size_t begin, std::size_t n) const {
    OddLine key;
    key.k = begin;
    const auto it = std::lower_bound(odd_.begin(), odd_.end(), key);
    // The first odd line at or after `begin` decides. With odd lines at 70 and 900, a stretch of
    // 512 from 100 ends before 612 and has none. The unit is not looked at, so an odd line of any
    // unit sends the stretch down the slower path.
    return it != odd_.end() && it->k < begin + n;
}

// The fast path of Compute for a sensor channel: every line of the stretch in the columns and
// no coefficient that can fail, one plain loop per channel with the same formula functions
// (the property test compares it with the values worked out one by one).
void MeasurementStore::ComputeReady(int c, int slot, std::size_t begin, std::size_t n,
                                    double* out) const {
    const Formulas& f = *formulas_;
    const SensorColumns& s = sensorRaw_[static_cast<std::size_t>(slot)];
    const std::uint32_t* countMark = s.countMark + begin;
    auto stored = [countMark](std::size_t i) { return (MarkOf(countMark[i]) & kStored) != 0; };
    const double* temperature = TemperatureTable();
    switch (c) {
        case channel::kRadonPulses:
        case channel::kRadonBq: {
            const bool wantPulses = c == channel::kRadonPulses;
            for (std::size_t i = 0; i < n; ++i) {
                const Radon r =
                    stored(i) ? ReadyRadon(slot, CountOf(countMark[i])) : Radon{0.0, 0.0};
                out[i] = wantPulses ? r.pulses : r.bq;
            }
            break;
        }
        case channel::kPluviometer: {
            const std::uint16_t* v = s.pluvio + begin;
            for (std::size_t i = 0; i < n; ++i) out[i] = stored(i) ? v[i] : 0.0;
            break;
        }
        case channel::kTemperature: {
            const std::uint16_t* v = s.temperature + begin;
            // A 16-bit raw value cannot pass the end of the 65536 entries, so no range check is
            // needed, unlike in Compute.
            for (std::size_t i = 0; i < n; ++i) out[i] = stored(i) ? temperature[v[i]] : 0.0;
            break;
        }
        case channel::kPressure: {
            const std::uint16_t* p = s.pressure + begin;
            const std::uint16_t* t = s.temperature + begin;
            // The temperature of a probe changes slowly: its polynomials are worked out once
            // for each run of lines with the same raw temperature.
            int termsOf = -1;
            Formulas::PressureTerms terms{};
            for (std::size_t i = 0; i < n; ++i) {
                // A line that is not stored leaves the terms alone, so a run of equal temperatures
                // goes on across the gap.
                if (!stored(i)) {
                    out[i] = 0.0;
                    continue;
                }
                // The start value -1 matches no 16-bit number, so the first stored line always
                // works out its terms. Raw temperatures 500, 500, 501 cost two calculations.
                if (t[i] != termsOf) {
                    termsOf = t[i];
                    terms = f.ReadyPressureTerms(slot, temperature[t[i]]);
                }
                out[i] = f.ReadyPressure(p[i], slot, terms);
            }
            break;
        }
        case channel::kHumidity: {
            const std::uint16_t* v = s.humidity + begin;
            for (std::size_t i = 0; i < n; ++i) out[i] = stored(i) ? v[i] : 0.0;
            break;
        }
        case channel::kSupply: {
            const double* supply = SupplyTable();
            const std::uint8_t* v = s.supply + begin;
            for (std::size_t i = 0; i < n; ++i) out[i] = stored(i) ? supply[v[i]] : 0.0;
            break;
        }
        default: {  // channel::kShocks
            const double shock = static_cast<double>(slot);
            for (std::size_t i = 0; i < n; ++i)
                out[i] = (MarkOf(countMark[i]) & kShock) ? shock : 0.0;
            break;
        }
    }
}

}  // namespace kvo
