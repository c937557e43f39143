// The store as a container: absent slots, what a clear leaves, and the generation and the
// stop of other readers before every write.
#include "data/measurement_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/store_checks.h"

namespace kvo {
namespace {

TEST(MeasurementStore, SlotsOfTheFileHoldValues) {
    MeasurementStore store;
    test::FillWithZeros(store, 2, 10);
    EXPECT_EQ(store.Values(channel::kRadonBq, 2).size(), 10u);
    EXPECT_TRUE(store.Values(channel::kRadonBq, 3).empty());  // no third sensor
    EXPECT_TRUE(store.Values(channel::kBattery, 2).empty());  // a master channel
    EXPECT_EQ(store.MutableValues(channel::kBattery, 2), nullptr);
    EXPECT_THROW(store.Values(0, 1), std::out_of_range);
    EXPECT_THROW(store.Values(1, 16), std::out_of_range);
}

// A cleared or released store holds nothing: no count over memory that is gone.
TEST(MeasurementStore, ClearedHoldsNothing) {
    for (const bool release : {false, true}) {
        MeasurementStore store;
        test::FillWithZeros(store, 3, 100'000);
        store.SetFirstTimestamp(1);
        store.SetLastTimestamp(2);
        release ? store.ReleaseMemory() : store.ClearStore();
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_TRUE(store.Timestamps().empty());
        EXPECT_EQ(store.SensorCount(), 0);
        EXPECT_FALSE(store.FirstTimestamp().has_value());
        EXPECT_FALSE(store.LastTimestamp().has_value());
        for (int c = 1; c <= kChannelCount; ++c) EXPECT_TRUE(store.Values(c, 1).empty()) << c;
    }
}

// Every write stops whoever reads on other threads first, and starts a new generation.
TEST(MeasurementStore, EveryWriteStopsReadersAndChangesTheGeneration) {
    const std::vector<std::pair<const char*, std::function<void(MeasurementStore&)>>> writes = {
        {"clear", [](MeasurementStore& s) { s.ClearStore(); }},
        {"release", [](MeasurementStore& s) { s.ReleaseMemory(); }},
        {"configure", [](MeasurementStore& s) { s.Configure(1); }},
        {"length", [](MeasurementStore& s) { s.SetLengthForFill(5); }},
        {"count", [](MeasurementStore& s) { s.SetCount(3); }},
        {"timestamps", [](MeasurementStore& s) { s.MutableTimestamps(); }},
        {"values", [](MeasurementStore& s) { s.MutableValues(1, 1); }},
    };
    for (const auto& [what, write] : writes) {
        MeasurementStore store;
        test::FillWithZeros(store, 1, 10);
        int stops = 0;
        store.SetBeforeChange([&] { ++stops; });
        const auto generation = store.Generation();
        write(store);
        EXPECT_GE(stops, 1) << what;
        EXPECT_NE(store.Generation(), generation) << what;
        store.SetBeforeChange({});
    }
}

}  // namespace
}  // namespace kvo
