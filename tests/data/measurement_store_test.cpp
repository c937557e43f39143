// The store as a container: absent slots, what a clear leaves, and the generation and the
// stop of other readers before every write.
#include "data/measurement_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/date_time.h"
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

// A block the loader leaves unwritten (the file became shorter while it was read) gives no
// measurement, whatever an earlier load left in the memory the store keeps.
TEST(MeasurementStore, ABlockLeftUnwrittenGivesNoMeasurement) {
    ParameterBlock block;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) block.SetField(u, i, "0");
    block.SetField(0, master_field::kNSlaves, "1");
    MeasurementStore store;
    auto load = [&](std::size_t blocks, std::size_t written) {
        store.ClearStore();
        store.PrepareRaw(1, blocks, block);
        MeasurementStore::RawWriter w = store.Writer();
        for (std::size_t b = 0; b < written; ++b) {
            w.PutTime(
                b, ToSeconds(DateTime{2024, 3, 1, 0, 0, 0}) + 900 * static_cast<std::int64_t>(b));
            w.PutMaster(b, MasterFields{0, 200, 0, 0, 0});
            w.PutNoSensor(b, 1);
        }
        store.KeepBlocks(blocks);
        return store.Count();
    };
    EXPECT_EQ(load(20, 20), 20u);
    EXPECT_EQ(load(10, 5), 5u);  // in the same memory as the first load
    EXPECT_EQ(store.Timestamp(4), ToSeconds(DateTime{2024, 3, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace kvo
