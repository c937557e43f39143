// The store's background summaries against everything that can happen while they are made:
// writes, reloads, moves, release, destruction, and readers on several threads.
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "data/measurement_store.h"
#include "tests/support/store_checks.h"

namespace kvo {
namespace {

// `records` measurements of `sensors` sensors, times ascending unless `back`, written as the
// loader writes them.
void Fill(MeasurementStore& store, std::size_t records, int sensors = 2, bool back = false, double seed = 1) {
    store.ClearStore();
    store.Configure(sensors);
    store.SetLengthForFill(records);
    std::int64_t* t = store.MutableTimestamps();
    for (std::size_t k = 0; k < records; ++k) t[k] = 1000 + static_cast<std::int64_t>(k) * 60 - (back && k == records / 2 ? 600 : 0);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            if (double* v = store.MutableValues(c, s)) {
                for (std::size_t k = 0; k < records; ++k) v[k] = static_cast<double>((k * 7 + c * 13 + s) % 101) * seed + (k % 17 == 0 ? 500 : 0);
            }
        }
    }
    store.SetCount(records);
}

// Anything done to a store whose summaries are being made: it stops them and nothing reads or
// writes freed memory (run under ThreadSanitizer and AddressSanitizer); afterwards the store
// summarises what it then holds.
TEST(MeasurementStoreSummaries, WhateverHappensWhileTheyAreMade) {
    constexpr std::size_t kRecords = 200'000;
    struct Case {
        const char* what;
        std::function<void(MeasurementStore&)> act;
    };
    const std::vector<Case> cases = {
        {"reload", [](MeasurementStore& s) { Fill(s, kRecords / 3, 3, true, 2); }},
        {"clear", [](MeasurementStore& s) { s.ClearStore(); s.SetCount(0); }},
        {"release", [](MeasurementStore& s) { s.ReleaseMemory(); s.SetCount(0); }},
        {"configure", [](MeasurementStore& s) { s.Configure(1); }},
        {"reserve", [](MeasurementStore& s) { s.Reserve(kRecords * 3); }},
        {"append", [](MeasurementStore& s) { for (int i = 0; i < 5000; ++i) s.AppendRecord(); }},
        {"length", [](MeasurementStore& s) { s.SetLengthForFill(kRecords + 10); }},
        {"count", [](MeasurementStore& s) { s.SetCount(kRecords / 2); }},
        {"timestamp", [](MeasurementStore& s) { s.SetTimestamp(5, 0); }},
        {"timestamps", [](MeasurementStore& s) { s.MutableTimestamps()[7] = 0; }},
        {"values", [](MeasurementStore& s) { s.MutableValues(1, 1)[100] = 1e9; }},
        {"move out", [](MeasurementStore& s) {
             MeasurementStore other(std::move(s));
             s = std::move(other);  // back, its summaries still being made
         }},
        {"move into itself", [](MeasurementStore& s) {
             MeasurementStore& same = s;
             s = std::move(same);  // nothing happens
         }},
        {"move over", [](MeasurementStore& s) {
             MeasurementStore other;
             Fill(other, kRecords / 2, 1);
             other.SummariseInBackground();
             s = std::move(other);  // the old ones stop before their sequences go
         }},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            MeasurementStore store;
            Fill(store, kRecords);
            store.SummariseInBackground();
            c.act(store);
            store.SummariseInBackground();
            test::ExpectSummariesOfTheValues(store, c.what);
        }
        // Destroyed, moved and moved again while they are made.
        for (int i = 0; i < 10; ++i) {
            auto store = std::make_unique<MeasurementStore>();
            Fill(*store, kRecords);
            store->SummariseInBackground();
            MeasurementStore moved(std::move(*store));
            store.reset();
            if (i % 2 == 0) test::ExpectSummariesOfTheValues(moved, "moved");
        }
    }
}

// A store that is empty, never loaded, cleared or released with its count kept (as ClearStore
// and ReleaseMemory leave it), or moved from: summaries of nothing, never a read of what is gone.
TEST(MeasurementStoreSummaries, OfNothing) {
    const std::vector<std::pair<const char*, std::function<void(MeasurementStore&)>>> cases = {
        {"never loaded", [](MeasurementStore& s) { s = MeasurementStore(); }},
        {"no record", [](MeasurementStore& s) { Fill(s, 0); }},
        {"cleared", [](MeasurementStore& s) { s.ClearStore(); }},
        {"released", [](MeasurementStore& s) { s.ReleaseMemory(); }},
        {"moved from", [](MeasurementStore& s) { MeasurementStore taken(std::move(s)); }},
    };
    for (const auto& [what, act] : cases) {
        MeasurementStore s;
        Fill(s, 100'000);
        s.SummariseInBackground();
        ASSERT_TRUE(s.HasSummaries()) << what;
        act(s);
        s.SummariseInBackground();
        EXPECT_TRUE(s.HasSummaries()) << what;
        EXPECT_TRUE(s.TimesAscending()) << what;
        for (int c = 1; c <= kChannelCount; ++c) EXPECT_TRUE(s.Tiles(c, 1, false).empty()) << what << " " << c;
    }
}

// Readers of a const store on several threads at once, as const members allow.
TEST(MeasurementStoreSummaries, ReadOnSeveralThreads) {
    for (int i = 0; i < 20; ++i) {
        MeasurementStore s;
        Fill(s, 100'000);
        s.SummariseInBackground();
        const MeasurementStore& c = s;
        std::vector<std::thread> readers;
        std::vector<char> ok(4, 0);
        for (std::size_t r = 0; r < ok.size(); ++r) {
            readers.emplace_back([&c, &ok, r] { ok[r] = c.HasSummaries() && c.Tiles(1, 1, false).size() == TileCount(100'000); });
        }
        for (auto& t : readers) t.join();
        for (char o : ok) EXPECT_TRUE(o);
    }
}

// Whoever keeps views of the tiles checks Generation(): when the summaries end and are made
// again over other values, the views it holds must not be taken as still good.
TEST(MeasurementStoreSummaries, ViewsOfTilesSeeTheGenerationChange) {
    MeasurementStore s;
    Fill(s, 200'000);
    s.SummariseInBackground();
    const auto tiles = s.Tiles(1, 1, false);
    ASSERT_FALSE(tiles.empty());
    const auto generation = s.Generation();
    s.SetCount(1000);                 // far fewer: the tiles' memory is given back
    s.SummariseInBackground();
    ASSERT_TRUE(s.HasSummaries());
    if (s.Generation() == generation) {
        // A chart would go on reading `tiles` here.
        volatile double x = tiles[tiles.size() - 1].hi;
        (void)x;
        ADD_FAILURE() << "tiles remade without a change of generation";
    }
}

}  // namespace
}  // namespace kvo
