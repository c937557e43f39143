// The master pages' rules without widgets: the cases a technician meets when setting a probe up.
#include "params/master_page_logic.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace kvo {
namespace {

TEST(MasterPages, InvertBitsReversesAByte) {
    const std::pair<int, int> cases[] = {{1, 128}, {128, 1}, {15, 240},
                                         {24, 24}, {0, 0},   {0x1FF, 255}};
    for (const auto& [in, out] : cases) EXPECT_EQ(InvertBits(in), out) << in;
}

TEST(MasterPages, NextMaintenanceAndPeriod) {
    EXPECT_EQ(NextMaintenance("03/2024", 2),
              "03/2026");  // 732 days after 1 March 2024: 3 March 2026
    EXPECT_EQ(NextMaintenance("12/2025", 1), "12/2026");  // 366 days after 1 December 2025
    EXPECT_EQ(NextMaintenance("12/2025", 0), "12/2025");
    EXPECT_FALSE(NextMaintenance("13/2025", 1).has_value());
    EXPECT_FALSE(NextMaintenance("3/2025", 1).has_value());
    const std::pair<const char*, const char*> periods[] = {
        {"300", "240"}, {"240", "240"}, {"0", "1"}, {"-5", "1"}, {"15", "15"}, {"abc", "abc"}};
    for (const auto& [typed, left] : periods) EXPECT_EQ(ClampedPeriod(typed), left) << typed;
}

TEST(MasterPages, MinimumBatteryVoltage) {
    EXPECT_EQ(BatteryVoltageText("300", "0.02"), "6.0");
    EXPECT_EQ(StoredMinimumBattery("5.5", "0.02"), "275");
    EXPECT_EQ(StoredMinimumBattery("5.5", "0"), "6");  // no coefficient: the volts, halves to even
    EXPECT_EQ(StoredMinimumBattery("6.5", "0"), "6");
    EXPECT_THROW(BatteryVoltageText("x", "0.02"), ConversionError);
    EXPECT_THROW(StoredMinimumBattery("5.5", "two"), ConversionError);
}

TEST(MasterPages, ConfigurationWordAndItsRows) {
    ConfigurationRows rows = RowsOfWord("24");  // RS232 Port and USB Port
    EXPECT_EQ(rows.msb, 0);
    EXPECT_EQ(rows.lsb, InvertBits(24));
    EXPECT_EQ(WordOfRows(rows, true), 24);
    rows = RowsOfWord("x");
    EXPECT_EQ(rows.msb, 0);
    EXPECT_EQ(rows.lsb, 0);
    // Bit 15 checked on the master: the word becomes 32792 whatever else was checked.
    rows = RowsOfWord("1023");
    rows.msb |= 1;  // the leftmost MSB box
    EXPECT_EQ(WordOfRows(rows, true), 32792);
    EXPECT_EQ(rows.msb, InvertBits(0x80));
    EXPECT_EQ(rows.lsb, InvertBits(0x18));
    // A sensor's word has no such rule.
    rows = RowsOfWord("1023");
    rows.msb |= 1;
    EXPECT_EQ(WordOfRows(rows, false), 1023 + 32768);
}

TEST(MasterPages, ConnectionPeriodHourAndComments) {
    EXPECT_EQ(ConnectionPeriodItem("1440"), 1);
    EXPECT_TRUE(ConnectionHourEnabled(1));
    EXPECT_FALSE(ConnectionHourEnabled(ConnectionPeriodItem("720")));
    EXPECT_EQ(ConnectionPeriodItem("999"), -1);  // shown as an item of its own
    EXPECT_EQ(UnlistedConnectionPeriodText("0"), "0 (unknown)");
    EXPECT_EQ(UnlistedConnectionPeriodText("60"), "01 h");
    EXPECT_EQ(ConnectionPeriodItem("15"), 7);
    EXPECT_EQ(OfferedConnectionPeriods(false), 5);
    EXPECT_EQ(OfferedConnectionPeriods(true), 8);
    const std::pair<const char*, const char*> hours[] = {
        {"25:00", "00:00"}, {"07:00", "07:00"}, {"ab:00", "00:00"}, {"23", "23:00"},
        {"", "00:00"},      {"7", "07:00"},     {"7:00", "07:00"},  {"7:", "07:00"},
        {"123", "00:00"},   {"-1", "00:00"}};
    for (const auto& [typed, left] : hours) EXPECT_EQ(ConnectionHourText(typed), left) << typed;
    // A stored hour is shown with two digits; what is no hour is shown as it is.
    const std::pair<const char*, const char*> shown[] = {{"5", "05:00"},    {"05", "05:00"},
                                                         {"0", "00:00"},    {"23", "23:00"},
                                                         {"abc", "abc:00"}, {"", ":00"}};
    for (const auto& [stored, edit] : shown) EXPECT_EQ(ConnectionHourShown(stored), edit) << stored;
    EXPECT_EQ(CommentsStored("a;b\r\nc"), "a\tb\tc");
    EXPECT_EQ(CommentsShown("a\tb\tc"), "a\r\nb\r\nc");
}

}  // namespace
}  // namespace kvo
