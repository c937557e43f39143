/*
 * Turns record counts and elapsed time into the percentage and time-left text of a memory read.
 */
#include "link/reading_progress.h"

#include "common/rounding.h"

namespace kvo {

int MemoryReadPercent(std::int64_t read, std::int64_t total) {
    if (total <= 0) return 0;
    return static_cast<int>(
        RoundHalfEven(static_cast<double>(read) * 100.0 / static_cast<double>(total)));
}

// Assumes the average pace so far continues: 100 of 400 records in 60000 ms leave 300 * 0.01 = 3
// minutes, "3 mn".
std::string TimeLeftText(std::int64_t read, std::int64_t total, std::int64_t elapsedMs) {
    if (read <= 0) return {};
    const double elapsedDays = static_cast<double>(elapsedMs) / 86400000.0;
    const double minutesPerRecord = elapsedDays / static_cast<double>(read) * 24.0 * 60.0;
    const double remaining = static_cast<double>(total - read) * minutesPerRecord;
    if (remaining >= 1.0)
        return std::to_string(static_cast<long long>(RoundHalfEven(remaining))) + " mn";
    return std::to_string(static_cast<long long>(RoundHalfEven(remaining * 60.0))) + " s";
}

}  // namespace kvo
