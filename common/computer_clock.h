#pragma once
// The computer's clock, local time, to the second.

#include "common/date_time.h"

namespace kvo {

DateTime ComputerClock();

}  // namespace kvo
