#pragma once
// The points behind the charts, apart from any widget: the points a line or step chart draws,
// their reduction to pixel columns (a fast fold beside its plain version), the one-pixel line
// as pixel spans, the cursor readout's index. The axis texts are display/chart_axis_text.h,
// the zoom and the layout of the windows display/chart_windows.h.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/measurement_store.h"
#include "display/chart_axis_text.h"
#include "display/series_summary.h"

namespace kvo {

// Asks the processor to fetch the memory at p ahead of its use (nothing where that cannot be
// asked).
inline void PrefetchAddress(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

struct ChartPoint {
    std::int64_t t;  // seconds since 30/12/1899
    double v;
};

// Line charts: groups of `summed` records averaged (the last group over the records present
// when the count was rounded up), the peak filter on single spikes, a centred moving average
// of `smoothing` groups; only points inside [rangeStart, rangeEnd] are returned.
std::vector<ChartPoint> LinePoints(std::span<const double> x, const TimeColumn& t, int summed,
                                   int smoothing, bool peakFilter, std::int64_t rangeStart,
                                   std::int64_t rangeEnd);

// The values of LinePoints without the range: one per group of `summed` records, the time of
// value j being t[j * summed]. `len` records of x are used.
// Number of groups of `summed` records among `len`: the count rounded, halves to even (the
// last group averages the records present).
std::size_t LineGroupCount(std::size_t len, int summed);
std::vector<double> LineValues(std::span<const double> x, std::size_t len, int summed,
                               int smoothing, bool peakFilter);

// The times of a chart's points as chart keys (seconds + `keyOffset`): point i is group
// `first + i`, whose time is times[(first + i) * stride]; or, when the points of the range are
// not one ascending run of groups, the keys listed.
class PointKeys {
  public:
    PointKeys() = default;
    PointKeys(const TimeColumn& times, std::size_t stride, std::size_t first, std::size_t count,
              double keyOffset)
        : times_(times), stride_(stride), first_(first), count_(count), offset_(keyOffset) {}
    explicit PointKeys(std::vector<double> listed)
        : listed_(std::move(listed)), count_(listed_.size()), isListed_(true) {}

    std::size_t Size() const { return count_; }
    double Key(std::size_t i) const {
        return isListed_ ? listed_[i]
                         : static_cast<double>(times_[(first_ + i) * stride_]) + offset_;
    }
    // Asks the processor to fetch point i's key ahead of its use.
    void Prefetch(std::size_t i) const {
        if (!isListed_ && i < count_) PrefetchAddress(times_.Address((first_ + i) * stride_));
    }
    // First point whose key is not below (is above) `key`.
    std::size_t LowerBound(double key) const;
    // LowerBound for a key whose answer is known to be `from` or later: searched outwards from
    // there, so that a walk over ascending keys stays near the points it has just seen.
    std::size_t LowerBoundFrom(std::size_t from, double key) const;
    std::size_t UpperBound(double key) const;

  private:
    // LowerBound among points [lo, hi), the answer known to lie there.
    std::size_t LowerBoundIn(std::size_t lo, std::size_t hi, double key) const;

    TimeColumn times_;
    std::vector<double> listed_;
    std::size_t stride_ = 1, first_ = 0, count_ = 0;
    double offset_ = 0;
    bool isListed_ = false;
};

// The values of a chart's series, point by point: kept in a vector, or read from the records
// themselves when every group is one record and nothing is smoothed (the peak filter alone
// needs no copy of a million values).
class SeriesValues {
  public:
    SeriesValues() = default;
    // Values computed and kept (summarised in tiles of their own as they arrive).
    explicit SeriesValues(std::vector<double> values);
    // Records [first, first + count) of x, peak-filtered when `peakFilter` (x whole, for the
    // neighbours). `tiles`, when given, summarise x as filtered or not (see SummariseLineTiles).
    SeriesValues(std::span<const double> x, std::size_t first, std::size_t count, bool peakFilter,
                 std::span<const TileRange> tiles = {})
        : raw_(x),
          tiles_(tiles),
          first_(first),
          size_(count),
          records_(x.size()),
          peak_(peakFilter),
          direct_(true) {}
    // The same for a sequence of the store (channel, slot), read from it as the points are
    // needed: a chart draws a few points a pixel column and takes the rest from the tiles.
    SeriesValues(const MeasurementStore& store, int channelNumber, int slot, std::size_t first,
                 std::size_t count, bool peakFilter, std::span<const TileRange> tiles = {})
        : store_(&store),
          channel_(channelNumber),
          slot_(slot),
          tiles_(tiles),
          first_(first),
          size_(count),
          records_(store.Count()),
          peak_(peakFilter),
          direct_(true) {}

    std::size_t Size() const { return size_; }
    double At(std::size_t i) const;
    // Asks the processor to fetch point i ahead of its use.
    void Prefetch(std::size_t i) const {
        if (!direct_ || i >= size_) return;
        if (store_ != nullptr) {
            store_->PrefetchValue(channel_, slot_, first_ + i);
        } else {
            PrefetchAddress(raw_.data() + first_ + i);
        }
    }
    // Lowest and highest value of points [from, to), from < to. `nearby`: a long stretch
    // (kNearbyPoints or more) may take in the points of the summary tiles it cuts, up to a
    // tile on either side within the series, so that none has to be read one by one.
    void MinMax(std::size_t from, std::size_t to, double& lowest, double& highest,
                bool nearby = false) const;
    static constexpr std::size_t kNearbyPoints = 16 * kTileRecords;

  private:
    // Folds records [begin, end) into lo and hi, reading every one.
    void FoldRecords(std::size_t begin, std::size_t end, double& lo, double& hi) const;
    // The same with records [xBegin, ...) at x, as many as the fold reads (one more on either
    // side where there is one).
    void FoldRead(const double* x, std::size_t xBegin, std::size_t begin, std::size_t end,
                  double& lo, double& hi) const;

    std::vector<double> values_;
    std::vector<TileRange> keptTiles_;  // of values_
    // The records: raw_, or the sequence of store_.
    std::span<const double> raw_;
    const MeasurementStore* store_ = nullptr;
    int channel_ = 0, slot_ = 0;
    std::span<const TileRange> tiles_;
    std::size_t first_ = 0, size_ = 0, records_ = 0;
    bool peak_ = false, direct_ = false;
};

// A series made ready to draw `columns` pixel columns across [keyMin, keyMax]: for each column
// its first point, its lowest and highest values and its last point, and the nearest point
// outside each side, so that a line drawn through them looks like one drawn through all. When
// the visible points are few, all of them. `stepped`: a step chart given by the points where
// its value changes, kept as they are unless there are far more than columns.
void ReduceForDrawing(const PointKeys& keys, const SeriesValues& values, double keyMin,
                      double keyMax, int columns, bool stepped, std::vector<double>& outKeys,
                      std::vector<double>& outValues);

// The pixel columns of [keyMin, keyMax] among the points of `keys`, found once for all the
// series that share them: starts[c] is the first point of column c (its key at or after
// keyMin + c * width), starts[columns] the first point after keyMax.
struct ColumnSplit {
    int columns = 1;
    std::vector<std::size_t> starts;
};
ColumnSplit SplitColumns(const PointKeys& keys, double keyMin, double keyMax, int columns);
void ReduceForDrawing(const PointKeys& keys, const SeriesValues& values, const ColumnSplit& split,
                      bool stepped, std::vector<double>& outKeys, std::vector<double>& outValues);

// A one-pixel line through points given in pixel coordinates, as filled rectangles: in each
// pixel column the rows between the line's lowest and highest point there, neighbouring
// columns with the same rows merged. A point with a coordinate that is not finite breaks the
// line. Only pixels inside `clip` are given.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};
void LinePixels(std::span<const double> xs, std::span<const double> ys, const PixelRect& clip,
                std::vector<PixelRect>& out);

// Step charts: every record inside the range, as stored.
std::vector<ChartPoint> StepPoints(std::span<const double> x, const TimeColumn& t,
                                   std::int64_t rangeStart, std::int64_t rangeEnd);

// Index of the point the cursor reads at key `at` among ascending keys: the point before the
// first one at or after `at`; the next-to-last right of the last point; 0 before the first.
std::size_t ReadoutIndex(const PointKeys& keys, double at);

}  // namespace kvo
