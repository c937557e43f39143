#include "display/store_summaries.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "common/parts.h"

namespace kvo {

namespace {

// A sequence and its tiles.
struct Target {
    int channel = 0, slot = 0;
    TileRange* plain = nullptr;
    TileRange* filtered = nullptr;  // line channels only
};

// Tiles summarised per part: a few thousand, so that a stop is heard at once.
constexpr std::size_t kTilesPerPart = 4096;

}  // namespace

struct StoreSummaries::Job {
    std::uint64_t generation = 0;
    std::size_t count = 0;
    std::vector<Target> targets;
    bool ascending = true;
    bool failed = false;  // no thread or memory to be had: the charts read the records themselves
    std::atomic<bool> stop{false};
    std::thread keeper;
    std::once_flag joined;

    // Waits for the work; any number of readers may call it at once.
    void Join() {
        std::call_once(joined, [this] {
            if (keeper.joinable()) keeper.join();
        });
    }
    ~Job() {
        stop = true;
        Join();
    }
    void Run(const MeasurementStore* store, const std::int64_t* times) {
        try {
            Summarise(*store, times);
        } catch (...) {
            failed = true;
        }
    }
    // Tiles [firstTile, endTile) of a sequence from its values, read from the store with a
    // tile on either side (the peak filter looks at a record's neighbours): the tiles of the
    // values [from, to) are the tiles of the whole sequence there, the ends of the sequence
    // being the ends of the values read where they meet.
    void SummarisePiece(const MeasurementStore& store, const Target& t, std::size_t firstTile,
                        std::size_t endTile) const {
        endTile = std::min(endTile, TileCount(count));
        if (firstTile >= endTile) return;
        const std::size_t margin = firstTile > 0 ? 1 : 0;
        const std::size_t from = (firstTile - margin) * kTileRecords;
        const std::size_t to = std::min(count, (endTile + 1) * kTileRecords);
        thread_local std::vector<double> values;
        values.resize(to - from);
        store.CopyValues(t.channel, t.slot, from, values);
        const std::size_t first = firstTile - margin;  // tile 0 of the values read
        if (t.filtered != nullptr) {
            SummariseLineTiles(values.data(), values.size(), margin, margin + endTile - firstTile,
                               t.plain + first, t.filtered + first);
        } else {
            SummariseStepTiles(values.data(), values.size(), margin, margin + endTile - firstTile,
                               t.plain + first);
        }
    }
    void Summarise(const MeasurementStore& store, const std::int64_t* times) {
        const std::size_t pieces = (TileCount(count) + kTilesPerPart - 1) / kTilesPerPart;
        PartsOptions options;
        options.poll = [this] { return !stop.load(); };
        // Part 0 checks the order of the times; then one piece of one sequence per part.
        RunParts(
            1 + targets.size() * pieces,
            [&](std::size_t part, const PartStop&) {
                if (part == 0) {
                    ascending = std::is_sorted(times, times + count);
                    return;
                }
                const Target& t = targets[(part - 1) / pieces];
                const std::size_t k = (part - 1) % pieces * kTilesPerPart;
                SummarisePiece(store, t, k, k + kTilesPerPart);
            },
            options);
    }
};

std::size_t StoreSummaries::Index(int channelNumber, int slot) {
    return static_cast<std::size_t>((channelNumber - 1) * MeasurementStore::kSlotCount +
                                    (slot - 1));
}

StoreSummaries::StoreSummaries(MeasurementStore& store) : store_(store) {
    store_.SetBeforeChange([this] { Stop(); });
}

StoreSummaries::~StoreSummaries() {
    store_.SetBeforeChange({});
    Stop();
}

void StoreSummaries::Stop() {
    job_.reset();
}

void StoreSummaries::Start() {
    if (job_ && job_->generation == store_.Generation()) return;
    job_.reset();
    try {
        auto job = std::make_unique<Job>();
        job->generation = store_.Generation();
        job->count = store_.Count();
        // Room for the tiles; the memory is kept from one load to the next.
        const std::size_t tiles = TileCount(job->count);
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
                const std::size_t i = Index(c, s);
                const bool present = store_.Holds(c, s) && job->count > 0;
                SizeForFill(plain_[i], present ? tiles : 0);
                SizeForFill(filtered_[i], present && IsLineChannel(c) ? tiles : 0);
                if (present) {
                    job->targets.push_back(
                        {c, s, plain_[i].data(), IsLineChannel(c) ? filtered_[i].data() : nullptr});
                }
            }
        }
        const std::int64_t* times = store_.Timestamps().data();
        Job* j = job.get();
        const MeasurementStore* store = &store_;
        if (job->count > 0) job->keeper = std::thread([j, store, times] { j->Run(store, times); });
        job_ = std::move(job);
    } catch (...) {
        // No memory or no thread to be had: no summaries (the charts read the records
        // themselves).
        job_.reset();
    }
}

const StoreSummaries::Job* StoreSummaries::Made() const {
    if (!job_ || job_->generation != store_.Generation()) return nullptr;
    job_->Join();
    return job_->failed ? nullptr : job_.get();
}

bool StoreSummaries::Ready() const {
    return Made() != nullptr;
}

bool StoreSummaries::TimesAscending() const {
    const Job* job = Made();
    return job != nullptr && job->ascending;
}

std::span<const TileRange> StoreSummaries::Tiles(int channelNumber, int slot, bool filtered) const {
    const Job* job = Made();
    if (job == nullptr || channelNumber < 1 || channelNumber > kChannelCount || slot < 1 ||
        slot > MeasurementStore::kSlotCount) {
        return {};
    }
    const auto& t = (filtered ? filtered_ : plain_)[Index(channelNumber, slot)];
    return {t.data(), std::min(t.size(), TileCount(job->count))};
}

}  // namespace kvo
