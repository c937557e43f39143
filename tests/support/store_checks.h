#pragma once
// Measurement stores made and read by the tests.

#include <cstddef>

#include "data/measurement_store.h"

namespace kvo::test {

// `records` measurements of `sensors` sensors, every timestamp and value 0.
void FillWithZeros(MeasurementStore& store, int sensors, std::size_t records);
// Value k of a sequence; 0 for an absent slot.
double ValueAt(const MeasurementStore& store, int channelNumber, int slot, std::size_t k);

}  // namespace kvo::test
