#include "tests/support/store_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvo::test {

void ExpectSummariesOfTheValues(const MeasurementStore& store, const std::string& what) {
    ASSERT_TRUE(store.HasSummaries()) << what;
    const auto times = store.Timestamps();
    EXPECT_EQ(store.TimesAscending(), std::is_sorted(times.begin(), times.end())) << what;
    const std::size_t tiles = TileCount(store.Count());
    std::vector<TileRange> plain(tiles), filtered(tiles);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            const auto values = store.Values(c, s);
            if (values.empty()) continue;
            const bool line = IsLineChannel(c);
            if (line) {
                SummariseLineTiles(values.data(), values.size(), 0, tiles, plain.data(), filtered.data());
            } else {
                SummariseStepTiles(values.data(), values.size(), 0, tiles, plain.data());
            }
            for (const bool f : {false, line}) {
                const auto made = store.Tiles(c, s, f);
                ASSERT_EQ(made.size(), tiles) << what;
                for (std::size_t k = 0; k < tiles; ++k) {
                    const TileRange& want = f ? filtered[k] : plain[k];
                    ASSERT_TRUE(made[k].lo == want.lo && made[k].hi == want.hi) << what << " c" << c << " s" << s << " tile " << k;
                }
            }
        }
    }
}

}  // namespace kvo::test
