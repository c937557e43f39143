// The charts' summaries of a store: those of its values after loads, and everything that can
// happen while they are made in the background (writes, reloads, release, destruction,
// readers on several threads).
#include "display/store_summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/load_data_file.h"
#include "tests/support/data_files.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::DataFileText;
using test::MasterLine;
using test::SampleBlock;
using test::SensorLine;
using test::TempDir;
using test::WriteFile;

// The summaries (waited for) are those of the values the store holds: every tile of every
// present sequence, filtered ones for the line channels only, and whether the times ascend.
void ExpectSummariesOfTheValues(const MeasurementStore& store, const StoreSummaries& sums,
                                const std::string& what) {
    ASSERT_TRUE(sums.Ready()) << what;
    const auto times = store.Timestamps();
    bool ascending = true;
    for (std::size_t k = 1; k < times.size(); ++k)
        ascending = ascending && times[k - 1] <= times[k];
    EXPECT_EQ(sums.TimesAscending(), ascending) << what;
    const std::size_t tiles = TileCount(store.Count());
    std::vector<TileRange> plain(tiles), filtered(tiles);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            const auto values = store.Values(c, s);
            if (values.empty()) continue;
            const bool line = IsLineChannel(c);
            if (line) {
                SummariseLineTiles(values.data(), values.size(), 0, tiles, plain.data(),
                                   filtered.data());
            } else {
                SummariseStepTiles(values.data(), values.size(), 0, tiles, plain.data());
            }
            for (const bool f : {false, line}) {
                const auto made = sums.Tiles(c, s, f);
                ASSERT_EQ(made.size(), tiles) << what;
                for (std::size_t k = 0; k < tiles; ++k) {
                    const TileRange& want = f ? filtered[k] : plain[k];
                    ASSERT_TRUE(made[k].lo == want.lo && made[k].hi == want.hi)
                        << what << " c" << c << " s" << s << " tile " << k;
                }
            }
        }
    }
}

// `records` measurements of `sensors` sensors, times ascending unless `back`, written as the
// loader writes them.
void Fill(MeasurementStore& store, std::size_t records, int sensors = 2, bool back = false,
          double seed = 1) {
    store.ClearStore();
    store.Configure(sensors);
    store.SetLengthForFill(records);
    std::int64_t* t = store.MutableTimestamps();
    for (std::size_t k = 0; k < records; ++k)
        t[k] = 1000 + static_cast<std::int64_t>(k) * 60 - (back && k == records / 2 ? 600 : 0);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            if (double* v = store.MutableValues(c, s)) {
                for (std::size_t k = 0; k < records; ++k)
                    v[k] = static_cast<double>((k * 7 + c * 13 + s) % 101) * seed +
                           (k % 17 == 0 ? 500 : 0);
            }
        }
    }
    store.SetCount(records);
}

// Summaries of a thousand measurements with spikes for the filter, times ascending or not; a
// load while they are being made stops them, and anything written into the store ends them.
TEST(StoreSummaries, AfterLoadsAreThoseOfTheValues) {
    TempDir dir;
    for (const bool timeGoesBack : {false, true}) {
        std::vector<std::vector<std::string>> blocks;
        for (int i = 0; i < 1000; ++i) {
            int minute = i;
            if (timeGoesBack && i == 613) minute -= 5;
            const int count = i % 17 == 0 ? 5000 : (i % 17 == 1 ? 0 : 100 + i % 13);
            blocks.push_back({MasterLine(1 + minute / 1440, 3, 26, minute / 60 % 24, minute % 60, 0,
                                         100 + i % 50, i % 7 == 0 ? 4 : 0),
                              SensorLine(1, count, i % 3, 30000 + i * 7 % 900, 1000 + i, 150,
                                         4000 + i, i % 97 < 40 ? 2 : 0),
                              SensorLine(2, i * 3 % 700, 0, 29000 - i, 2000, 140, 0, 2)});
        }
        WriteFile(dir / (timeGoesBack ? "back.kvo" : "s.kvo"),
                  DataFileText(SampleBlock(2), blocks));
    }
    MeasurementStore store;
    StoreSummaries sums(store);
    ParameterBlock block;
    ASSERT_EQ(LoadDataFile(dir / "s.kvo", true, store, block).result, LoadResult::Loaded);
    sums.Start();
    ExpectSummariesOfTheValues(store, sums, "ascending");
    EXPECT_TRUE(sums.TimesAscending());
    for (int i = 0; i < 20; ++i) {
        sums.Start();  // (nothing: they exist)
        ASSERT_EQ(
            LoadDataFile(dir / (i % 2 == 0 ? "back.kvo" : "s.kvo"), true, store, block).result,
            LoadResult::Loaded);
        EXPECT_FALSE(sums.Ready());
        sums.Start();  // and straight into the next load, often
    }
    ASSERT_EQ(LoadDataFile(dir / "back.kvo", true, store, block).result, LoadResult::Loaded);
    sums.Start();
    ExpectSummariesOfTheValues(store, sums, "time goes back");
    EXPECT_FALSE(sums.TimesAscending());
    store.MutableValues(channel::kTemperature, 1)[3] = 99;
    EXPECT_FALSE(sums.Ready());
    EXPECT_TRUE(sums.Tiles(channel::kTemperature, 1, false).empty());
    EXPECT_FALSE(sums.TimesAscending());
}

// Anything done to a store whose summaries are being made: it stops them and nothing reads or
// writes freed memory (run under ThreadSanitizer and AddressSanitizer); afterwards the
// summaries are those of what the store then holds.
TEST(StoreSummaries, WhateverHappensWhileTheyAreMade) {
    constexpr std::size_t kRecords = 200'000;
    struct Case {
        const char* what;
        std::function<void(MeasurementStore&)> act;
    };
    const std::vector<Case> cases = {
        {"reload", [](MeasurementStore& s) { Fill(s, kRecords / 3, 3, true, 2); }},
        {"clear", [](MeasurementStore& s) { s.ClearStore(); }},
        {"release", [](MeasurementStore& s) { s.ReleaseMemory(); }},
        {"configure", [](MeasurementStore& s) { s.Configure(1); }},
        {"length", [](MeasurementStore& s) { s.SetLengthForFill(kRecords + 10); }},
        {"count", [](MeasurementStore& s) { s.SetCount(kRecords / 2); }},
        {"timestamps", [](MeasurementStore& s) { s.MutableTimestamps()[7] = 0; }},
        {"values", [](MeasurementStore& s) { s.MutableValues(1, 1)[100] = 1e9; }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            MeasurementStore store;
            StoreSummaries sums(store);
            Fill(store, kRecords);
            sums.Start();
            c.act(store);
            EXPECT_FALSE(sums.Ready()) << c.what;
            sums.Start();
            ExpectSummariesOfTheValues(store, sums, c.what);
        }
        // Summaries, or their store, destroyed while they are made.
        for (int i = 0; i < 10; ++i) {
            auto store = std::make_unique<MeasurementStore>();
            auto sums = std::make_unique<StoreSummaries>(*store);
            Fill(*store, kRecords);
            sums->Start();
            if (i % 2 == 0) {
                sums.reset();
                store.reset();
            } else {
                store->ReleaseMemory();
                sums.reset();
            }
        }
    }
}

// A store that is empty, never loaded, cleared or released: summaries of nothing, never a
// read of what is gone.
TEST(StoreSummaries, OfNothing) {
    const std::vector<std::pair<const char*, std::function<void(MeasurementStore&)>>> cases = {
        {"no record", [](MeasurementStore& s) { Fill(s, 0); }},
        {"cleared", [](MeasurementStore& s) { s.ClearStore(); }},
        {"released", [](MeasurementStore& s) { s.ReleaseMemory(); }},
    };
    for (const auto& [what, act] : cases) {
        MeasurementStore s;
        StoreSummaries sums(s);
        Fill(s, 100'000);
        sums.Start();
        ASSERT_TRUE(sums.Ready()) << what;
        act(s);
        sums.Start();
        EXPECT_TRUE(sums.Ready()) << what;
        EXPECT_TRUE(sums.TimesAscending()) << what;
        for (int c = 1; c <= kChannelCount; ++c)
            EXPECT_TRUE(sums.Tiles(c, 1, false).empty()) << what << " " << c;
    }
    MeasurementStore never;
    StoreSummaries sums(never);
    EXPECT_FALSE(sums.Ready());
    EXPECT_TRUE(sums.Tiles(1, 1, false).empty());
}

// Readers on several threads at once, as const members allow.
TEST(StoreSummaries, ReadOnSeveralThreads) {
    for (int i = 0; i < 20; ++i) {
        MeasurementStore s;
        StoreSummaries sums(s);
        Fill(s, 100'000);
        sums.Start();
        const StoreSummaries& c = sums;
        std::vector<std::thread> readers;
        std::vector<char> ok(4, 0);
        for (std::size_t r = 0; r < ok.size(); ++r) {
            readers.emplace_back([&c, &ok, r] {
                ok[r] = c.Ready() && c.Tiles(1, 1, false).size() == TileCount(100'000);
            });
        }
        for (auto& t : readers) t.join();
        for (char o : ok) EXPECT_TRUE(o);
    }
}

}  // namespace
}  // namespace kvo
