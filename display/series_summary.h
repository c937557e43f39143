#pragma once
// The peak filter, and summaries of a sequence of values that let a chart find the lowest and
// highest value of a long stretch without reading all of it: the extremes of every tile of
// kTileRecords records, of the values as they are and as the peak filter leaves them.

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kvo {

inline constexpr double kPeakFactor = 3.0;

// What a record with both neighbours counts for under the peak filter: the mean of its
// neighbours when it stands above kPeakFactor times both of them, else itself. (0.0 + : the
// sign of a zero as a sum would give it.)
inline double PeakFiltered(double prev, double here, double next) {
    const bool peak = here > kPeakFactor * prev && here > kPeakFactor * next;
    return 0.0 + (peak ? (prev + next) / 2.0 : here);
}

#ifdef __SSE2__
// The same for records r and r + 1 of x (x[r - 1] to x[r + 2] read).
inline __m128d PeakFilteredPair(const double* x, std::size_t r) {
    const __m128d factor = _mm_set1_pd(kPeakFactor), half = _mm_set1_pd(0.5);
    const __m128d prev = _mm_loadu_pd(x + r - 1), here = _mm_loadu_pd(x + r),
                  next = _mm_loadu_pd(x + r + 1);
    const __m128d peak = _mm_and_pd(_mm_cmpgt_pd(here, _mm_mul_pd(factor, prev)),
                                    _mm_cmpgt_pd(here, _mm_mul_pd(factor, next)));
    const __m128d mean = _mm_mul_pd(_mm_add_pd(prev, next), half);  // (prev + next) / 2, exactly
    return _mm_add_pd(_mm_setzero_pd(),
                      _mm_or_pd(_mm_and_pd(peak, mean), _mm_andnot_pd(peak, here)));
}
#endif

inline constexpr std::size_t kTileRecords = 32;

// Lowest and highest value of a tile. (Trivial, so that room for millions of them is not
// written twice.)
struct TileRange {
    double lo, hi;
};

inline constexpr std::size_t TileCount(std::size_t records) {
    return (records + kTileRecords - 1) / kTileRecords;
}

// Tiles [firstTile, endTile) of the `count` values of a line chart's sequence x: into plain[]
// the lowest and highest value of each tile, into filtered[] those of the values the peak
// filter leaves (the first and the last of the count values are never filtered). A value that
// is not a number is left out, as the charts leave it out of a stretch's extremes (a tile of
// nothing else reads +inf, -inf). Tile k holds records [k * kTileRecords, ...).
void SummariseLineTiles(const double* x, std::size_t count, std::size_t firstTile,
                        std::size_t endTile, TileRange* plain, TileRange* filtered);
// The same for a step chart's sequence, plain only; both NaN for a tile holding a value that is
// not a number (which differs from every value, so that such a tile is never taken as one
// unchanged value).
void SummariseStepTiles(const double* x, std::size_t count, std::size_t firstTile,
                        std::size_t endTile, TileRange* tiles);

}  // namespace kvo
