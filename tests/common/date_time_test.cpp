/*
 * Pins the date and time helpers to literal results: text layouts, day numbers and their inverse,
 * calendar and clock limits, and day-first parsing.
 */
#include "common/date_time.h"

#include <gtest/gtest.h>

namespace kvo {
namespace {

TEST(DateTime, FormatsUseFixedOrderAndSeparators) {
    const DateTime dt{2026, 3, 7, 9, 5, 4};
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::DateTimeSeconds), "07/03/2026 09:05:04");
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::DateTimeMinutes), "07/03/2026 09:05");
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::Date), "07/03/2026");
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::ShortDate), "07/03/26");
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::HourMinute), "09:05");
    EXPECT_EQ(FormatDateTime(dt, DateTimeFormat::MonthYear), "03/2026");
}

TEST(DateTime, SerialMatchesTheDayCountSince1899) {
    EXPECT_EQ(ToSerial(DateTime{1899, 12, 30, 0, 0, 0}), 0.0);
    EXPECT_EQ(ToSerial(DateTime{1900, 1, 1, 0, 0, 0}), 2.0);
    // The time of day is the fraction of the day number, so noon adds 0.5.
    EXPECT_EQ(ToSerial(DateTime{2000, 1, 1, 12, 0, 0}), 36526.5);
    for (const DateTime dt : {DateTime{2000, 2, 29, 23, 59, 59}, DateTime{2099, 12, 31, 0, 0, 1},
                              DateTime{2024, 6, 15, 13, 14, 15}}) {
        // 23:59:59 is 86399/86400 of a day, which no double holds exactly. The way back has to
        // absorb that error, since cutting the fraction off could give 23:59:58.
        EXPECT_EQ(FromSerial(ToSerial(dt)), dt);
        EXPECT_EQ(FromSeconds(ToSeconds(dt)), dt);
    }
}

TEST(DateTime, Validity) {
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 13, 1));
    EXPECT_FALSE(IsValidDate(2023, 4, 31));
    EXPECT_FALSE(IsValidDate(2023, 0, 1));
    EXPECT_FALSE(IsValidTime(24, 0, 0));
    EXPECT_FALSE(IsValidTime(0, 60, 0));
    EXPECT_TRUE(IsValidTime(23, 59, 59));
}

TEST(DateTime, ParseDate) {
    EXPECT_EQ(ParseDate("01/02/2026"), (DateTime{2026, 2, 1, 0, 0, 0}));
    EXPECT_EQ(ParseDate("1/2/2026"), (DateTime{2026, 2, 1, 0, 0, 0}));
    // Day and month are each in range here, but the pair must exist in the calendar.
    EXPECT_FALSE(ParseDate("31/02/2026"));
    EXPECT_FALSE(ParseDate("2026-02-01"));
    EXPECT_FALSE(ParseDate("01/02/2026x"));
    EXPECT_FALSE(ParseDate(""));
}

}  // namespace
}  // namespace kvo
