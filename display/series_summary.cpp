#include "display/series_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Record by record, any tile: records [a, b) of the count. `v < lo ? v : lo` leaves out a
// value that is not a number, as the charts' folds do.
void LineTileByRecord(const double* x, std::size_t count, std::size_t a, std::size_t b,
                      TileRange& plain, TileRange& filtered) {
    double lo = kInf, hi = -kInf, flo = kInf, fhi = -kInf;
    for (std::size_t r = a; r < b; ++r) {
        const double v = x[r];
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
        // The first and the last record of all are never filtered.
        const double f = r >= 1 && r + 2 <= count ? PeakFiltered(x[r - 1], v, x[r + 1]) : v;
        flo = f < flo ? f : flo;
        fhi = f > fhi ? f : fhi;
    }
    plain = {lo, hi};
    filtered = {flo, fhi};
}

#ifdef __SSE2__
// Whole tiles [k0, k1) whose neighbours x[k0 * kTileRecords - 1] and x[k1 * kTileRecords]
// exist, two records at a time. (min(v, lo) is lo when v is not a number.)
// Two records at a time: their extremes as they are and as the filter leaves them.
inline void FoldTwoSse2(const double* x, std::size_t r, __m128d& lo, __m128d& hi, __m128d& flo,
                        __m128d& fhi) {
    const __m128d here = _mm_loadu_pd(x + r), v = PeakFilteredPair(x, r);
    lo = _mm_min_pd(here, lo);
    hi = _mm_max_pd(here, hi);
    flo = _mm_min_pd(v, flo);
    fhi = _mm_max_pd(v, fhi);
}

void LineTilesSse2(const double* x, std::size_t k0, std::size_t k1, TileRange* plain,
                   TileRange* filtered) {
    for (std::size_t k = k0; k < k1; ++k) {
        // Two sets of running extremes, so that consecutive vectors do not wait for each other.
        __m128d lo = _mm_set1_pd(kInf), hi = _mm_set1_pd(-kInf), flo = lo, fhi = hi;
        __m128d lo2 = lo, hi2 = hi, flo2 = lo, fhi2 = hi;
        for (std::size_t r = k * kTileRecords; r < (k + 1) * kTileRecords; r += 4) {
            FoldTwoSse2(x, r, lo, hi, flo, fhi);
            FoldTwoSse2(x, r + 2, lo2, hi2, flo2, fhi2);
        }
        lo = _mm_min_pd(lo, lo2);
        hi = _mm_max_pd(hi, hi2);
        flo = _mm_min_pd(flo, flo2);
        fhi = _mm_max_pd(fhi, fhi2);
        // [lo0 lo1] [hi0 hi1] -> [min max].
        const __m128d a = _mm_min_pd(lo, _mm_unpackhi_pd(lo, lo)),
                      b = _mm_max_pd(hi, _mm_unpackhi_pd(hi, hi));
        const __m128d fa = _mm_min_pd(flo, _mm_unpackhi_pd(flo, flo)),
                      fb = _mm_max_pd(fhi, _mm_unpackhi_pd(fhi, fhi));
        _mm_storeu_pd(&plain[k].lo, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(&filtered[k].lo, _mm_unpacklo_pd(fa, fb));
    }
}
#endif

}  // namespace

void SummariseLineTiles(const double* x, std::size_t count, std::size_t firstTile,
                        std::size_t endTile, TileRange* plain, TileRange* filtered) {
    endTile = std::min(endTile, TileCount(count));
    if (firstTile >= endTile) return;
    // The whole tiles with both neighbours go to a vector loop; the first and the last tile of
    // all (and one cut short) record by record.
    const std::size_t wholeBegin = std::max<std::size_t>(firstTile, 1);
    std::size_t wholeEnd = std::max(wholeBegin, std::min(endTile, count / kTileRecords));
    if (wholeEnd > wholeBegin && wholeEnd * kTileRecords + 1 > count) --wholeEnd;
    for (std::size_t k = firstTile; k < std::min(wholeBegin, endTile); ++k) {
        LineTileByRecord(x, count, k * kTileRecords, std::min(count, (k + 1) * kTileRecords),
                         plain[k], filtered[k]);
    }
    if (wholeBegin < wholeEnd) {
#ifdef __SSE2__
        LineTilesSse2(x, wholeBegin, wholeEnd, plain, filtered);
#else
        for (std::size_t k = wholeBegin; k < wholeEnd; ++k) {
            LineTileByRecord(x, count, k * kTileRecords, (k + 1) * kTileRecords, plain[k],
                             filtered[k]);
        }
#endif
    }
    for (std::size_t k = std::max(wholeBegin, wholeEnd); k < endTile; ++k) {
        LineTileByRecord(x, count, k * kTileRecords, std::min(count, (k + 1) * kTileRecords),
                         plain[k], filtered[k]);
    }
}

void SummariseStepTiles(const double* x, std::size_t count, std::size_t firstTile,
                        std::size_t endTile, TileRange* tiles) {
    endTile = std::min(endTile, TileCount(count));
    for (std::size_t k = firstTile; k < endTile; ++k) {
        const std::size_t a = k * kTileRecords, b = std::min(count, a + kTileRecords);
        double lo = kInf, hi = -kInf;
        bool nan = false;
        std::size_t r = a;
#ifdef __SSE2__
        // Four records at a time: min(v, lo) leaves out a value that is not a number, which
        // the comparison of every value with itself finds.
        __m128d l = _mm_set1_pd(kInf), h = _mm_set1_pd(-kInf), l2 = l, h2 = h,
                odd = _mm_setzero_pd();
        for (; r + 4 <= b; r += 4) {
            const __m128d v = _mm_loadu_pd(x + r), w = _mm_loadu_pd(x + r + 2);
            l = _mm_min_pd(v, l);
            l2 = _mm_min_pd(w, l2);
            h = _mm_max_pd(v, h);
            h2 = _mm_max_pd(w, h2);
            odd = _mm_or_pd(odd, _mm_cmpunord_pd(v, w));
        }
        l = _mm_min_pd(l, l2);
        h = _mm_max_pd(h, h2);
        l = _mm_min_pd(l, _mm_unpackhi_pd(l, l));
        h = _mm_max_pd(h, _mm_unpackhi_pd(h, h));
        lo = _mm_cvtsd_f64(l);
        hi = _mm_cvtsd_f64(h);
        nan = _mm_movemask_pd(odd) != 0;
#endif
        for (; r < b; ++r) {
            const double v = x[r];
            nan = nan || std::isnan(v);
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        tiles[k] = nan ? TileRange{kNaN, kNaN} : TileRange{lo, hi};
    }
}

}  // namespace kvo
