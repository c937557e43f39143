#pragma once
// Checks of a measurement store shared by the tests.

#include <string>

#include "data/measurement_store.h"

namespace kvo::test {

// The store's summaries (waited for) are those of the values it holds: every tile of every
// present sequence, filtered ones for the line channels only, and whether the times ascend.
void ExpectSummariesOfTheValues(const MeasurementStore& store, const std::string& what);

}  // namespace kvo::test
