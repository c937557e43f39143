#include "display/chart_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/date_time.h"
#include "common/rounding.h"
#include "data/formulas.h"

namespace kvo {

std::size_t LineGroupCount(std::size_t len, int summed) {
    return static_cast<std::size_t>(RoundHalfEven(static_cast<double>(len) / std::max(1, summed)));
}

std::vector<double> LineValues(std::span<const double> x, std::size_t len, int summed,
                               int smoothing, bool peakFilter) {
    len = std::min(len, x.size());
    const int n = std::max(1, summed);
    const int l = std::max(1, smoothing);
    if (len == 0) return {};
    const std::size_t m = LineGroupCount(len, n);
    const double* const xs = x.data();

    // Group means of the peak-filtered records: a record above kPeakFactor times both of its
    // neighbours counts as their mean (never the first nor the last record).
    std::vector<double> s(m);
    if (n == 1 && m == len) {
        // One record a group: the filter alone, in a loop without branches.
        // (0.0 + value: the same sum as for larger groups, down to the sign of a zero.)
        s[0] = 0.0 + xs[0];
        if (len > 1) s[len - 1] = 0.0 + xs[len - 1];
        if (peakFilter) {
            for (std::size_t i = 1; i + 1 < len; ++i)
                s[i] = PeakFiltered(xs[i - 1], xs[i], xs[i + 1]);
        } else {
            for (std::size_t i = 1; i + 1 < len; ++i) s[i] = 0.0 + xs[i];
        }
    } else {
        auto value = [&](std::size_t i) {
            return peakFilter && i >= 1 && i + 2 <= len ? PeakFiltered(xs[i - 1], xs[i], xs[i + 1])
                                                        : xs[i];
        };
        for (std::size_t g = 0; g < m; ++g) {
            const std::size_t first = g * static_cast<std::size_t>(n);
            const std::size_t last = std::min(len, first + static_cast<std::size_t>(n));
            double sum = 0;
            for (std::size_t i = first; i < last; ++i) sum += value(i);
            s[g] = sum / static_cast<double>(last - first);
        }
    }
    if (l == 1) return s;

    // Centred moving average of l groups where the whole window exists; the ends as they are.
    const int a = l / 2;
    const int b = (l % 2 == 1) ? a : a - 1;
    std::vector<double> v(s);
    const auto first = static_cast<std::size_t>(a);  // j - 1 from here...
    const std::int64_t lastJ = static_cast<std::int64_t>(m) - b;
    if (static_cast<std::int64_t>(first) + 1 > lastJ) return v;
    if (l <= 16) {
        // Short windows summed directly, so that the result is the plain mean.
        for (std::size_t j = first + 1; static_cast<std::int64_t>(j) <= lastJ; ++j) {
            double sum = 0;
            for (std::size_t k = j - static_cast<std::size_t>(a);
                 k <= j + static_cast<std::size_t>(b); ++k)
                sum += s[k - 1];
            v[j - 1] = sum / l;
        }
    } else {
        // Window sums from prefix sums: a long smoothing costs no more than a short one.
        std::vector<double> prefix(m + 1, 0.0);
        for (std::size_t g = 0; g < m; ++g) prefix[g + 1] = prefix[g] + s[g];
        for (std::size_t j = first + 1; static_cast<std::int64_t>(j) <= lastJ; ++j) {
            v[j - 1] = (prefix[j + static_cast<std::size_t>(b)] -
                        prefix[j - static_cast<std::size_t>(a) - 1]) /
                       l;
        }
    }
    return v;
}

std::vector<ChartPoint> LinePoints(std::span<const double> x, const TimeColumn& t, int summed,
                                   int smoothing, bool peakFilter, std::int64_t rangeStart,
                                   std::int64_t rangeEnd) {
    const std::size_t len = std::min(x.size(), t.size());
    const std::vector<double> v = LineValues(x, len, summed, smoothing, peakFilter);
    const auto n = static_cast<std::size_t>(std::max(1, summed));
    std::vector<ChartPoint> out;
    out.reserve(v.size());
    for (std::size_t j = 0; j < v.size(); ++j) {
        const std::int64_t at = t[j * n];
        if (at >= rangeStart && at <= rangeEnd) out.push_back({at, v[j]});
    }
    return out;
}

std::size_t PointKeys::LowerBound(double key) const {
    return LowerBoundIn(0, count_, key);
}

std::size_t PointKeys::LowerBoundIn(std::size_t lo, std::size_t hi, double key) const {
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (Key(mid) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

std::size_t PointKeys::LowerBoundFrom(std::size_t from, double key) const {
    // Doubling steps until a key is not below `key`, then a binary search in the last step.
    std::size_t lo = std::min(from, count_), hi = lo, step = 1;
    while (hi < count_ && Key(hi) < key) {
        lo = hi + 1;
        hi = lo + step;
        step *= 2;
    }
    return LowerBoundIn(lo, std::min(hi, count_), key);
}

std::size_t PointKeys::UpperBound(double key) const {
    std::size_t lo = 0, hi = count_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (!(key < Key(mid))) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

double SeriesValues::At(std::size_t i) const {
    if (!direct_) return values_[i];
    // As LineValues computes it for one record a group and no smoothing.
    const std::size_t r = first_ + i;
    const bool filtered = peak_ && r >= 1 && r + 2 <= records_;
    if (store_ != nullptr) {
        const double here = store_->Value(channel_, slot_, r);
        if (!filtered) return 0.0 + here;
        // The next record only where the previous one leaves a peak possible (each value read
        // is worked out by its formula).
        const double prev = store_->Value(channel_, slot_, r - 1);
        if (!(here > kPeakFactor * prev)) return 0.0 + here;
        return PeakFiltered(prev, here, store_->Value(channel_, slot_, r + 1));
    }
    return filtered ? PeakFiltered(raw_[r - 1], raw_[r], raw_[r + 1]) : 0.0 + raw_[r];
}

namespace {

// Lowest and highest of value(i) for i in [from, to), folded into lo and hi; `pair(i)` gives
// values i and i + 1 at once.
template <typename Pair, typename One>
void FoldMinMax(std::size_t from, std::size_t to, double& lo, double& hi, Pair pair, One one) {
    std::size_t i = from;
#ifdef __SSE2__
    if (to - i >= 4) {
        __m128d l = _mm_set1_pd(lo), h = _mm_set1_pd(hi);
        for (; i + 2 <= to; i += 2) {
            const __m128d v = pair(i);
            l = _mm_min_pd(v, l);
            h = _mm_max_pd(v, h);
        }
        alignas(16) double ls[2], hs[2];
        _mm_store_pd(ls, l);
        _mm_store_pd(hs, h);
        lo = std::min(ls[0], ls[1]);
        hi = std::max(hs[0], hs[1]);
    }
#else
    (void)pair;
#endif
    for (; i < to; ++i) {
        const double v = one(i);
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
}

void PlainMinMax(const double* v, std::size_t from, std::size_t to, double& lo, double& hi) {
    FoldMinMax(
        from, to, lo, hi,
        [v](std::size_t i) {
#ifdef __SSE2__
            return _mm_loadu_pd(v + i);
#else
            return v[i];
#endif
        },
        [v](std::size_t i) { return v[i]; });
}

// The peak-filtered records x[from, to), each with both neighbours present.
void FilteredMinMax(const double* x, std::size_t from, std::size_t to, double& lo, double& hi) {
    FoldMinMax(
        from, to, lo, hi,
        [x](std::size_t r) {
#ifdef __SSE2__
            return PeakFilteredPair(x, r);
#else
            return x[r];
#endif
        },
        [x](std::size_t r) { return PeakFiltered(x[r - 1], x[r], x[r + 1]); });
}

}  // namespace

void SeriesValues::FoldRecords(std::size_t begin, std::size_t end, double& lo, double& hi) const {
    if (begin >= end) return;
    if (store_ == nullptr) {
        FoldRead(raw_.data(), 0, begin, end, lo, hi);
        return;
    }
    // Read from the store a stretch at a time, with a neighbour on either side for the filter.
    constexpr std::size_t kStretch = 2048;
    double x[kStretch + 2];
    for (std::size_t b = begin; b < end; b += kStretch) {
        const std::size_t e = std::min(end, b + kStretch);
        const std::size_t from = b > 0 ? b - 1 : 0;
        const std::size_t to = std::min(records_, e + 1);
        store_->CopyValues(channel_, slot_, from, {x, to - from});
        FoldRead(x, from, b, e, lo, hi);
    }
}

void SeriesValues::FoldRead(const double* x, std::size_t xBegin, std::size_t begin, std::size_t end,
                            double& lo, double& hi) const {
    if (!peak_) {
        // (0.0 + value only changes the sign of a zero, which neither end needs.)
        PlainMinMax(x, begin - xBegin, end - xBegin, lo, hi);
        return;
    }
    // The filter inline away from the records' ends, where the value is the record itself.
    const std::size_t n = records_;
    const std::size_t inner = std::max(begin, std::min(end, n >= 2 ? n - 1 : 0));
    const std::size_t start = std::min(inner, std::max<std::size_t>(begin, 1));
    auto fold = [&](double v) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    };
    for (std::size_t r = begin; r < start; ++r) fold(0.0 + x[r - xBegin]);
    FilteredMinMax(x, start - xBegin, inner - xBegin, lo, hi);
    for (std::size_t r = inner; r < end; ++r) fold(0.0 + x[r - xBegin]);
}

SeriesValues::SeriesValues(std::vector<double> values)
    : values_(std::move(values)), keptTiles_(TileCount(values_.size())), size_(values_.size()) {
    SummariseStepTiles(values_.data(), values_.size(), 0, keptTiles_.size(), keptTiles_.data());
}

void SeriesValues::MinMax(std::size_t from, std::size_t to, double& lowest, double& highest,
                          bool nearby) const {
    // A value that is not a number is left out wherever it stands (the first point too); a
    // stretch of nothing else has none for its extremes.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // Positions in the values the tiles count in: the records, or the kept values.
    const std::span<const TileRange> tiles =
        direct_ ? tiles_ : std::span<const TileRange>(keptTiles_);
    const std::size_t base = direct_ ? first_ : 0;
    auto fold = [&](std::size_t begin, std::size_t end) {
        if (direct_) {
            FoldRecords(begin, end, lo, hi);
        } else if (begin < end) {
            PlainMinMax(values_.data(), begin, end, lo, hi);
        }
    };
    std::size_t r = base + from;
    std::size_t end = base + to;
    if (!tiles.empty() && nearby && to - from >= kNearbyPoints) {
        r = std::max(base, r / kTileRecords * kTileRecords);
        end = std::min(base + size_, (end + kTileRecords - 1) / kTileRecords * kTileRecords);
    }
    if (!tiles.empty()) {
        // Whole tiles from their summaries (read through where a tile says it cannot tell).
        const std::size_t firstTile = (r + kTileRecords - 1) / kTileRecords;
        const std::size_t endTile = std::min(end / kTileRecords, tiles.size());
        if (firstTile < endTile) {
            fold(r, firstTile * kTileRecords);
            // (The extremes in locals: what fold writes through its references would keep
            // them in memory, one store and load a tile.)
            double l = lo, h = hi;
            for (std::size_t k = firstTile; k < endTile; ++k) {
                const TileRange& t = tiles[k];
                if (std::isnan(t.lo)) {
                    lo = l;
                    hi = h;
                    fold(k * kTileRecords, (k + 1) * kTileRecords);
                    l = lo;
                    h = hi;
                } else {
                    l = t.lo < l ? t.lo : l;
                    h = t.hi > h ? t.hi : h;
                }
            }
            lo = l;
            hi = h;
            r = endTile * kTileRecords;
        }
    }
    fold(r, end);
    if (lo > hi) lo = hi = std::numeric_limits<double>::quiet_NaN();
    lowest = lo;
    highest = hi;
}

ColumnSplit SplitColumns(const PointKeys& keys, double keyMin, double keyMax, int columns) {
    ColumnSplit split;
    split.columns = std::max(columns, 1);
    split.starts.resize(static_cast<std::size_t>(split.columns) + 1);
    const double width = (keyMax - keyMin) / split.columns;
    std::size_t at = keys.LowerBound(keyMin);
    split.starts[0] = at;
    for (int c = 1; c < split.columns; ++c) {
        at = keys.LowerBoundFrom(at, keyMin + c * width);
        split.starts[static_cast<std::size_t>(c)] = at;
    }
    split.starts.back() = std::max(at, keys.UpperBound(keyMax));
    return split;
}

void ReduceForDrawing(const PointKeys& keys, const SeriesValues& values, double keyMin,
                      double keyMax, int columns, bool stepped, std::vector<double>& outKeys,
                      std::vector<double>& outValues) {
    ReduceForDrawing(keys, values, SplitColumns(keys, keyMin, keyMax, columns), stepped, outKeys,
                     outValues);
}

void ReduceForDrawing(const PointKeys& keys, const SeriesValues& values, const ColumnSplit& split,
                      bool stepped, std::vector<double>& outKeys, std::vector<double>& outValues) {
    outKeys.clear();
    outValues.clear();
    const std::size_t size = std::min(keys.Size(), values.Size());
    if (size == 0) return;
    const int columns = split.columns;
    const std::size_t lo = std::min(size, split.starts.front());
    const std::size_t hi = std::min(size, split.starts.back());
    // The visible points and one more on each side.
    const std::size_t from = lo > 0 ? lo - 1 : 0;
    const std::size_t to = hi < size ? hi + 1 : size;
    auto put = [&](double k, double v) {
        outKeys.push_back(k);
        outValues.push_back(v);
    };
    if (to - from <= static_cast<std::size_t>((stepped ? 4 : 2) * columns)) {
        for (std::size_t i = from; i < to; ++i) put(keys.Key(i), values.At(i));
        return;
    }
    outKeys.reserve(static_cast<std::size_t>(4 * columns + 2));
    outValues.reserve(static_cast<std::size_t>(4 * columns + 2));
    if (from < lo) put(keys.Key(from), values.At(from));
    std::size_t i = lo;
    // Columns hundreds of points wide start far apart in memory: their first points are fetched
    // a few columns ahead.
    constexpr int kAhead = 8;
    for (int c = 0; c < std::min(columns, kAhead); ++c) {
        keys.Prefetch(split.starts[static_cast<std::size_t>(c)]);
        values.Prefetch(split.starts[static_cast<std::size_t>(c)]);
    }
    for (int c = 0; c < columns && i < hi; ++c) {
        if (c + kAhead < columns) {
            const std::size_t ahead = split.starts[static_cast<std::size_t>(c + kAhead)];
            keys.Prefetch(ahead);
            values.Prefetch(ahead);
            if (ahead > 0) values.Prefetch(ahead - 1);
        }
        // The points of column c: [i, end).
        const std::size_t end =
            c + 1 == columns
                ? hi
                : std::max(i, std::min(hi, split.starts[static_cast<std::size_t>(c) + 1]));
        if (end == i) continue;
        const double k = keys.Key(i);
        put(k, values.At(i));
        if (end - i > 2) {
            // (Less than a tile beyond a column of hundreds of points is not a pixel.)
            double low = 0, high = 0;
            values.MinMax(i, end, low, high, true);
            put(k, low);
            put(k, high);
        }
        if (end - i > 1) put(keys.Key(end - 1), values.At(end - 1));
        i = end;
    }
    if (to > hi) put(keys.Key(hi), values.At(hi));
}

namespace {

// Collects the rows a line covers column by column and merges them into rectangles.
class PixelRuns {
  public:
    explicit PixelRuns(std::vector<PixelRect>& out) : out_(out) {}
    ~PixelRuns() {
        EndColumn();
        EndRun();
    }

    // Rows r0..r1 of column x. Joined to the column's rows so far only where they meet: what
    // comes after a gap in the line, or from a segment walked the other way, may not.
    void Add(int x, int r0, int r1) {
        if (x == column_.x && column_.width == 1 && r0 <= column_.y + column_.height &&
            r1 + 1 >= column_.y) {
            const int first = std::min(column_.y, r0),
                      last = std::max(column_.y + column_.height - 1, r1);
            column_.y = first;
            column_.height = last - first + 1;
            return;
        }
        EndColumn();
        column_ = {x, r0, 1, r1 - r0 + 1};
    }

  private:
    void EndColumn() {
        if (column_.width == 0) return;
        if (run_.width > 0 && column_.x == run_.x + run_.width && column_.y == run_.y &&
            column_.height == run_.height) {
            ++run_.width;
        } else {
            EndRun();
            run_ = column_;
        }
        column_ = {};
    }
    void EndRun() {
        if (run_.width > 0) out_.push_back(run_);
        run_ = {};
    }

    std::vector<PixelRect>& out_;
    PixelRect column_, run_;
};

}  // namespace

void LinePixels(std::span<const double> xs, std::span<const double> ys, const PixelRect& clip,
                std::vector<PixelRect>& out) {
    out.clear();
    const std::size_t n = std::min(xs.size(), ys.size());
    if (clip.width <= 0 || clip.height <= 0) return;
    const int left = clip.x, right = clip.x + clip.width, top = clip.y,
              bottom = clip.y + clip.height;
    // Column and row of a coordinate; one step outside the clip for anything beyond it.
    auto column = [&](double x) {
        return x < left ? left - 1 : x >= right ? right : static_cast<int>(std::floor(x));
    };
    auto row = [&](double y) {
        return y < top ? top - 1 : y >= bottom ? bottom : static_cast<int>(std::floor(y));
    };
    PixelRuns runs(out);
    // A piece of the line inside column c, from height ya to yb: the row of yb is left to the
    // piece that starts there, unless the piece stays in one row or no piece starts there
    // inside the clip (`last`: the line goes on beyond its right side).
    auto piece = [&](int c, double ya, double yb, bool last = false) {
        if (c < left || c >= right) return;
        const int ra = row(ya), rb = row(yb);
        int r0 = ra, r1 = ra;
        if (ra < rb) {
            r1 = last ? rb : rb - 1;
        } else if (ra > rb) {
            r0 = last ? rb : rb + 1;
        }
        r0 = std::max(r0, top);
        r1 = std::min(r1, bottom - 1);
        if (r0 <= r1) runs.Add(c, r0, r1);
    };
    auto finite = [&](std::size_t i) { return std::isfinite(xs[i]) && std::isfinite(ys[i]); };
    for (std::size_t i = 1; i < n; ++i) {
        if (!finite(i - 1) || !finite(i)) continue;
        // Walked left to right; a segment drawn the other way also gets its first point.
        const bool reversed = xs[i] < xs[i - 1];
        const std::size_t a = reversed ? i : i - 1, b = reversed ? i - 1 : i;
        const double x0 = xs[a], y0 = ys[a], x1 = xs[b], y1 = ys[b];
        const int c0 = column(x0), c1 = column(x1);
        const double slope = x1 != x0 ? (y1 - y0) / (x1 - x0) : 0.0;
        if (c0 == c1 || !std::isfinite(slope)) {
            piece(c0, y0, y1);
        } else {
            // Column by column, only those inside the clip.
            auto yAt = [&](double x) { return y0 + (x - x0) * slope; };
            for (int c = std::max(c0, left); c <= std::min(c1, right - 1); ++c) {
                piece(c, yAt(c == c0 ? x0 : c), yAt(c == c1 ? x1 : c + 1.0),
                      c + 1 == right && c < c1);
            }
        }
        // The walk leaves out its last point: drawn here when no segment starts there (the
        // end of the line, or of a run of it before a gap) or when that was the segment's first.
        if (reversed || i + 1 == n || !finite(i + 1)) piece(c1, y1, y1);
    }
}

std::vector<ChartPoint> StepPoints(std::span<const double> x, const TimeColumn& t,
                                   std::int64_t rangeStart, std::int64_t rangeEnd) {
    std::vector<ChartPoint> out;
    const std::size_t len = std::min(x.size(), t.size());
    for (std::size_t i = 0; i < len; ++i) {
        if (t[i] >= rangeStart && t[i] <= rangeEnd) out.push_back({t[i], x[i]});
    }
    return out;
}

std::size_t ReadoutIndex(const PointKeys& keys, double at) {
    if (keys.Size() == 0) return 0;
    const std::size_t at0 = keys.LowerBound(at);
    const std::size_t k = at0 == keys.Size() ? keys.Size() - 1 : at0;
    return k == 0 ? 0 : k - 1;
}

}  // namespace kvo
