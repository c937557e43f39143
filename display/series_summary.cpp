#include "display/series_summary.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KVO_HAVE_AVX2_KERNEL 1
#endif

namespace kvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void Finish(double lo, double hi, double flo, double fhi, bool nan, TileRange& plain, TileRange* filtered) {
    // A value that is not a number leaves both summaries to the records (the filter never
    // turns a number into one, nor the other way round).
    plain = nan ? TileRange{kNaN, kNaN} : TileRange{lo, hi};
    if (filtered != nullptr) *filtered = nan ? TileRange{kNaN, kNaN} : TileRange{flo, fhi};
}

// Any tile, record by record: records [a, b) of the count.
void TileByRecord(const double* x, std::size_t count, std::size_t a, std::size_t b, TileRange& plain,
                  TileRange* filtered) {
    double lo = kInf, hi = -kInf, flo = kInf, fhi = -kInf;
    bool nan = false;
    for (std::size_t r = a; r < b; ++r) {
        const double v = x[r];
        nan = nan || std::isnan(v);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (filtered != nullptr) {
            // The first and the last record of all are never filtered.
            const double f = r >= 1 && r + 2 <= count ? PeakFiltered(x[r - 1], v, x[r + 1]) : v;
            flo = std::min(flo, f);
            fhi = std::max(fhi, f);
        }
    }
    Finish(lo, hi, flo, fhi, nan, plain, filtered);
}

// The tiles below are whole and have both neighbours: x[a - 1] and x[a + kTileRecords] exist.
// A sum tells whether a value is not a number (an overflow to opposite infinities only sends
// the tile to the records as well).

#ifdef __SSE2__
void WholeTileSse2(const double* x, std::size_t a, TileRange& plain, TileRange* filtered) {
    __m128d lo = _mm_set1_pd(kInf), hi = _mm_set1_pd(-kInf), flo = lo, fhi = hi, sum = _mm_setzero_pd();
    const __m128d factor = _mm_set1_pd(kPeakFactor), half = _mm_set1_pd(0.5);
    for (std::size_t r = a; r < a + kTileRecords; r += 2) {
        const __m128d here = _mm_loadu_pd(x + r);
        lo = _mm_min_pd(lo, here);
        hi = _mm_max_pd(hi, here);
        sum = _mm_add_pd(sum, here);
        if (filtered != nullptr) {
            const __m128d prev = _mm_loadu_pd(x + r - 1), next = _mm_loadu_pd(x + r + 1);
            const __m128d peak = _mm_and_pd(_mm_cmpgt_pd(here, _mm_mul_pd(factor, prev)),
                                            _mm_cmpgt_pd(here, _mm_mul_pd(factor, next)));
            const __m128d mean = _mm_mul_pd(_mm_add_pd(prev, next), half);
            const __m128d v = _mm_or_pd(_mm_and_pd(peak, mean), _mm_andnot_pd(peak, here));
            flo = _mm_min_pd(flo, v);
            fhi = _mm_max_pd(fhi, v);
        }
    }
    alignas(16) double l[2], h[2], fl[2], fh[2], s[2];
    _mm_store_pd(l, lo);
    _mm_store_pd(h, hi);
    _mm_store_pd(fl, flo);
    _mm_store_pd(fh, fhi);
    _mm_store_pd(s, sum);
    Finish(std::min(l[0], l[1]), std::max(h[0], h[1]), std::min(fl[0], fl[1]), std::max(fh[0], fh[1]),
           std::isnan(s[0] + s[1]), plain, filtered);
}
#endif

#ifdef KVO_HAVE_AVX2_KERNEL
__attribute__((target("avx2"))) void WholeTileAvx2(const double* x, std::size_t a, TileRange& plain,
                                                   TileRange* filtered) {
    __m256d lo = _mm256_set1_pd(kInf), hi = _mm256_set1_pd(-kInf), flo = lo, fhi = hi, sum = _mm256_setzero_pd();
    const __m256d factor = _mm256_set1_pd(kPeakFactor), half = _mm256_set1_pd(0.5);
    for (std::size_t r = a; r < a + kTileRecords; r += 4) {
        const __m256d here = _mm256_loadu_pd(x + r);
        lo = _mm256_min_pd(lo, here);
        hi = _mm256_max_pd(hi, here);
        sum = _mm256_add_pd(sum, here);
        if (filtered != nullptr) {
            const __m256d prev = _mm256_loadu_pd(x + r - 1), next = _mm256_loadu_pd(x + r + 1);
            const __m256d peak = _mm256_and_pd(_mm256_cmp_pd(here, _mm256_mul_pd(factor, prev), _CMP_GT_OQ),
                                               _mm256_cmp_pd(here, _mm256_mul_pd(factor, next), _CMP_GT_OQ));
            const __m256d v = _mm256_blendv_pd(here, _mm256_mul_pd(_mm256_add_pd(prev, next), half), peak);
            flo = _mm256_min_pd(flo, v);
            fhi = _mm256_max_pd(fhi, v);
        }
    }
    alignas(32) double l[4], h[4], fl[4], fh[4], s[4];
    _mm256_store_pd(l, lo);
    _mm256_store_pd(h, hi);
    _mm256_store_pd(fl, flo);
    _mm256_store_pd(fh, fhi);
    _mm256_store_pd(s, sum);
    Finish(std::min({l[0], l[1], l[2], l[3]}), std::max({h[0], h[1], h[2], h[3]}),
           std::min({fl[0], fl[1], fl[2], fl[3]}), std::max({fh[0], fh[1], fh[2], fh[3]}),
           std::isnan((s[0] + s[1]) + (s[2] + s[3])), plain, filtered);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void SummariseTiles(const double* x, std::size_t count, std::size_t firstTile, std::size_t endTile, TileRange* plain,
                    TileRange* filtered) {
#ifdef KVO_HAVE_AVX2_KERNEL
    const bool avx2 = HasAvx2();
#endif
    for (std::size_t k = firstTile; k < endTile; ++k) {
        const std::size_t a = std::min(count, k * kTileRecords), b = std::min(count, a + kTileRecords);
        TileRange* f = filtered != nullptr ? filtered + k : nullptr;
        if (b - a < kTileRecords || a == 0 || b + 1 > count) {
            TileByRecord(x, count, a, b, plain[k], f);
            continue;
        }
#ifdef KVO_HAVE_AVX2_KERNEL
        if (avx2) {
            WholeTileAvx2(x, a, plain[k], f);
            continue;
        }
#endif
#ifdef __SSE2__
        WholeTileSse2(x, a, plain[k], f);
#else
        TileByRecord(x, count, a, b, plain[k], f);
#endif
    }
}

}  // namespace kvo
