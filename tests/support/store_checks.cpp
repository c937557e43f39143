/*
 * Builds an all-zero store by writing straight into its columns, and reads single values back
 * through the store's own accessor.
 */
#include "tests/support/store_checks.h"

#include <algorithm>

namespace kvo::test {

void FillWithZeros(MeasurementStore& store, int sensors, std::size_t records) {
    store.ClearStore();
    store.Configure(sensors);
    store.SetLengthForFill(records);
    std::fill_n(store.MutableTimestamps(), records, 0);
    for (int c = 1; c <= kChannelCount; ++c) {
        for (int s = 1; s <= MeasurementStore::kSlotCount; ++s) {
            // Channels and slots count from 1; a null pointer means no column to fill.
            if (double* v = store.MutableValues(c, s)) std::fill_n(v, records, 0.0);
        }
    }
    store.SetCount(records);
}

double ValueAt(const MeasurementStore& store, int channelNumber, int slot, std::size_t k) {
    return store.Value(channelNumber, slot, k);
}

}  // namespace kvo::test
