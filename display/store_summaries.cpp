#include "display/store_summaries.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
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

// The parts of the work: part 0 checks the order of the times, then one piece of one sequence
// per part. The keeper's workers make them in order; a reader that needs some before they are
// made makes them itself (a part is made once, by whoever takes it first), so that the charts
// wait only for the sequences they show.
struct StoreSummaries::Job {
    std::uint64_t generation = 0;
    std::size_t count = 0;
    const MeasurementStore* store = nullptr;
    TimeColumn times;
    std::vector<Target> targets;
    std::array<int, kChannelCount * MeasurementStore::kSlotCount> targetOf{};  // -1: none
    std::size_t pieces = 0;                                                    // parts per sequence
    std::unique_ptr<std::atomic<int>[]> state;  // per part: kToDo, kTaken, kMade
    bool ascending = true;
    std::atomic<std::size_t> cursor{0};  // the parts in order, as the workers go through them
    std::mutex wantedMutex;
    std::vector<std::pair<std::size_t, std::size_t>> wanted;  // parts readers wait for
    // No thread or memory to be had: the charts read the records themselves.
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::thread keeper;
    std::once_flag joined;

    static constexpr int kToDo = 0, kTaken = 1, kMade = 2;

    std::size_t Parts() const { return 1 + targets.size() * pieces; }
    // Waits for the keeper's work; any number of readers may call it at once.
    void Join() {
        std::call_once(joined, [this] {
            if (keeper.joinable()) keeper.join();
        });
    }
    ~Job() {
        stop = true;
        Join();
    }
    void Run() {
        try {
            PartsOptions options;
            options.poll = [this] { return !stop.load(); };
            RunParts(
                Parts(),
                [this](std::size_t, const PartStop&) {
                    if (stop.load(std::memory_order_relaxed)) return;
                    const std::size_t part = Next();
                    if (part < Parts()) Make(part);
                },
                options);
        } catch (...) {
            failed = true;
        }
    }
    // The part a worker makes next: one of a sequence a reader waits for, else the next in
    // order that nobody has taken (Parts() when there is none).
    std::size_t Next() {
        {
            const std::lock_guard<std::mutex> lock(wantedMutex);
            while (!wanted.empty()) {
                const auto [first, end] = wanted.back();
                for (std::size_t p = first; p < end; ++p) {
                    if (state[p].load(std::memory_order_relaxed) == kToDo) return p;
                }
                wanted.pop_back();
            }
        }
        for (std::size_t p = cursor.fetch_add(1); p < Parts(); p = cursor.fetch_add(1)) {
            if (state[p].load(std::memory_order_relaxed) == kToDo) return p;
        }
        return Parts();
    }
    // Makes the part unless someone has taken it.
    void Make(std::size_t part) {
        int expected = kToDo;
        if (!state[part].compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel))
            return;
        try {
            Summarise(part);
        } catch (...) {
            failed = true;
        }
        state[part].store(kMade, std::memory_order_release);
        state[part].notify_all();
    }
    // Parts [first, end) made, those nobody has taken on this thread.
    void Await(std::size_t first, std::size_t end) {
        {
            // The workers help.
            const std::lock_guard<std::mutex> lock(wantedMutex);
            wanted.emplace_back(first, end);
        }
        for (std::size_t p = first; p < end; ++p) Make(p);
        for (std::size_t p = first; p < end; ++p) {
            for (int s = state[p].load(std::memory_order_acquire); s != kMade;
                 s = state[p].load(std::memory_order_acquire)) {
                state[p].wait(s, std::memory_order_acquire);
            }
        }
    }
    // The parts of sequence t.
    std::size_t FirstPart(std::size_t t) const { return 1 + t * pieces; }
    void Summarise(std::size_t part) {
        if (part == 0) {
            ascending = times.Ascending();
            return;
        }
        const Target& t = targets[(part - 1) / pieces];
        const std::size_t k = (part - 1) % pieces * kTilesPerPart;
        SummarisePiece(t, k, k + kTilesPerPart);
    }
    // Tiles [firstTile, endTile) of a sequence from its values, read from the store with a
    // tile on either side (the peak filter looks at a record's neighbours): the tiles of the
    // values [from, to) are the tiles of the whole sequence there, the ends of the sequence
    // being the ends of the values read where they meet.
    void SummarisePiece(const Target& t, std::size_t firstTile, std::size_t endTile) const {
        endTile = std::min(endTile, TileCount(count));
        // A few dozen tiles at a time, so that the values stay in the core's cache.
        constexpr std::size_t kTilesAtATime = 64;
        for (; firstTile + kTilesAtATime < endTile; firstTile += kTilesAtATime)
            SummariseFew(t, firstTile, firstTile + kTilesAtATime);
        SummariseFew(t, firstTile, endTile);
    }
    void SummariseFew(const Target& t, std::size_t firstTile, std::size_t endTile) const {
        if (firstTile >= endTile) return;
        const std::size_t margin = firstTile > 0 ? 1 : 0;
        const std::size_t from = (firstTile - margin) * kTileRecords;
        const std::size_t to = std::min(count, (endTile + 1) * kTileRecords);
        thread_local std::vector<double> values;
        values.resize(to - from);
        store->CopyValues(t.channel, t.slot, from, values);
        const std::size_t first = firstTile - margin;  // tile 0 of the values read
        if (t.filtered != nullptr) {
            SummariseLineTiles(values.data(), values.size(), margin, margin + endTile - firstTile,
                               t.plain + first, t.filtered + first);
        } else {
            SummariseStepTiles(values.data(), values.size(), margin, margin + endTile - firstTile,
                               t.plain + first);
        }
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
        job->store = &store_;
        job->times = store_.Timestamps();
        job->targetOf.fill(-1);
        // Room for the tiles, all in one block (a fresh process faults in a few large pages,
        // not thousands of small ones); the memory is kept from one load to the next.
        const std::size_t tiles = TileCount(job->count);
        std::size_t rows = 0;  // sequences of tiles
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
                if (!store_.Holds(c, s) || job->count == 0) continue;
                job->targetOf[Index(c, s)] = static_cast<int>(job->targets.size());
                job->targets.push_back({c, s});
                rows += IsLineChannel(c) ? 2 : 1;
            }
        }
        SizeForFill(tiles_, rows * tiles);
        TileRange* next = tiles_.data();
        plain_.fill(nullptr);
        filtered_.fill(nullptr);
        for (Target& t : job->targets) {
            const std::size_t i = Index(t.channel, t.slot);
            t.plain = plain_[i] = next;
            next += tiles;
            if (IsLineChannel(t.channel)) {
                t.filtered = filtered_[i] = next;
                next += tiles;
            }
        }
        job->pieces = (tiles + kTilesPerPart - 1) / kTilesPerPart;
        job->state = std::make_unique<std::atomic<int>[]>(job->Parts());
        Job* j = job.get();
        if (job->count > 0) job->keeper = std::thread([j] { j->Run(); });
        job_ = std::move(job);
    } catch (...) {
        // No memory or no thread to be had: no summaries (the charts read the records
        // themselves).
        job_.reset();
    }
}

StoreSummaries::Job* StoreSummaries::Current() const {
    if (!job_ || job_->generation != store_.Generation()) return nullptr;
    return job_.get();
}

bool StoreSummaries::Ready() const {
    Job* job = Current();
    if (job == nullptr) return false;
    job->Join();
    return !job->failed;
}

void StoreSummaries::Prefer(std::span<const std::pair<int, int>> sequences) const {
    Job* job = Current();
    if (job == nullptr) return;
    const std::lock_guard<std::mutex> lock(job->wantedMutex);
    // The workers take the last wanted first.
    for (auto it = sequences.rbegin(); it != sequences.rend(); ++it) {
        const auto [c, slot] = *it;
        if (c < 1 || c > kChannelCount || slot < 1 || slot > MeasurementStore::kSlotCount) continue;
        const int t = job->targetOf[Index(c, slot)];
        if (t < 0) continue;
        const std::size_t first = job->FirstPart(static_cast<std::size_t>(t));
        job->wanted.emplace_back(first, first + job->pieces);
    }
}

bool StoreSummaries::TimesAscending() const {
    Job* job = Current();
    if (job == nullptr) return false;
    if (job->count > 0) job->Await(0, 1);
    return !job->failed && job->ascending;
}

std::span<const TileRange> StoreSummaries::Tiles(int channelNumber, int slot, bool filtered) const {
    Job* job = Current();
    if (job == nullptr || channelNumber < 1 || channelNumber > kChannelCount || slot < 1 ||
        slot > MeasurementStore::kSlotCount) {
        return {};
    }
    const int t = job->targetOf[Index(channelNumber, slot)];
    if (t < 0) return {};
    const std::size_t first = job->FirstPart(static_cast<std::size_t>(t));
    job->Await(first, first + job->pieces);
    if (job->failed) return {};
    const TileRange* tiles = (filtered ? filtered_ : plain_)[Index(channelNumber, slot)];
    if (tiles == nullptr) return {};
    return {tiles, TileCount(job->count)};
}

}  // namespace kvo
