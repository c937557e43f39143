#pragma once
// The charts' summaries of a measurement store: the tiles of every present sequence (see
// series_summary.h), of the peak-filtered values too for the line channels 1..8, and whether
// the timestamps ascend. Start() makes them on every core while the program goes on (nothing
// when they exist or are being made); whoever reads them waits only for what it reads, and
// makes what nobody has started of it (a chart waits for the sequences it shows, not for all),
// on any number of threads at once. They belong to one generation of the store: the store stops
// them before anything in it changes, and they then read as absent until started again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "data/measurement_store.h"
#include "display/series_summary.h"

namespace kvo {

class StoreSummaries {
  public:
    // Made after the store and gone before it.
    explicit StoreSummaries(MeasurementStore& store);
    ~StoreSummaries();
    StoreSummaries(const StoreSummaries&) = delete;
    StoreSummaries& operator=(const StoreSummaries&) = delete;

    void Start();
    // Stops the summaries being made, if any, and forgets them.
    void Stop();
    // True when summaries of the store's current generation exist (waits for them).
    bool Ready() const;
    // The sequences (channel, slot) a reader is about to read, in that order: they are made
    // before the others (nothing when the summaries are made or absent).
    void Prefer(std::span<const std::pair<int, int>> sequences) const;
    // The tiles of the valid prefix; empty without summaries (or filtered ones of channels 9..23).
    std::span<const TileRange> Tiles(int channelNumber, int slot, bool filtered) const;
    // True when the summaries say the timestamps never go back.
    bool TimesAscending() const;

  private:
    struct Job;
    // The job of the store's current generation; null without one.
    Job* Current() const;

    static std::size_t Index(int channelNumber, int slot);

    MeasurementStore& store_;
    // The tiles of every sequence, and where each channel and slot's begin (null for an
    // absent one, and for the filtered tiles of channels 9..23); written only by the job.
    LargeVector<TileRange> tiles_;
    std::array<TileRange*, kChannelCount * MeasurementStore::kSlotCount> plain_{}, filtered_{};
    std::unique_ptr<Job> job_;
};

}  // namespace kvo
