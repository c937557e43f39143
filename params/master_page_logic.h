#pragma once
// What the master pages of the Parameters window do with the fields they show, without any
// widget: the conversions between the stored and the shown form, and the rules that run when
// an edit is left. The pages are thin windows on top of these.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

// The low 8 bits of `value` in reverse order (bit i becomes bit 7 - i): a byte of a
// configuration word as a row of eight boxes whose leftmost box is the highest bit.
int InvertBits(int value);

// "mm/yyyy" of the first day of month `latest` ("mm/yyyy") plus `years` x 366 days; nullopt
// when `latest` is not such a month.
std::optional<std::string> NextMaintenance(std::string_view latest, int years);

// The measurement period as the edit leaves it: above 240 becomes 240, 0 (or less) becomes 1.
std::string ClampedPeriod(std::string_view period);

// The minimum battery voltage shown: VMIN_BAT x COEF_BATT with one decimal. Throws
// ConversionError for a field that is not a number.
std::string BatteryVoltageText(std::string_view vminBat, std::string_view coefBatt);
// VMIN_BAT stored for a shown voltage: voltage / coefficient (1 when the coefficient is 0),
// rounded half to even. Throws ConversionError.
std::string StoredMinimumBattery(std::string_view voltage, std::string_view coefBatt);

// The two rows of boxes of a configuration word (MSB row, LSB row; box 0 leftmost); both 0
// when the text is not an integer.
struct ConfigurationRows {
    int msb = 0, lsb = 0;
};
ConfigurationRows RowsOfWord(std::string_view decimal);
// The word of the rows after a box changed. `forceB15`: the master's rule, where checking bit
// 15 leaves it alone with the RS232 and USB bits (32792); the rows follow.
int WordOfRows(ConfigurationRows& rows, bool forceB15);

// The connection periods of the Network page: shown text and stored text, the first five
// always offered, the last three with maintenance access only.
struct ConnectionPeriod {
    const char* shown;
    const char* stored;
};
inline constexpr std::array<ConnectionPeriod, 8> kConnectionPeriods = {{{"48 h", "2880"},
                                                                        {"24 h", "1440"},
                                                                        {"12 h", "720"},
                                                                        {"08 h", "480"},
                                                                        {"04 h", "240"},
                                                                        {"01 h", "60"},
                                                                        {"30 mn", "30"},
                                                                        {"15 mn", "15"}}};
// How many items the selector offers.
inline int OfferedConnectionPeriods(bool maintenanceAccess) {
    return maintenanceAccess ? 8 : 5;
}
// The item of a stored GPRS_PERIOD: the last exact match, else -1 (the page then shows the
// stored text as an item of its own, so that what is shown is what is sent).
int ConnectionPeriodItem(std::string_view stored);
// The text of that item of its own: "01 h" for a period only an access offers, "0 (unknown)"
// for a text that matches no period.
std::string UnlistedConnectionPeriodText(std::string_view stored);
// The hour edit is enabled for the 48 h and 24 h items only.
inline bool ConnectionHourEnabled(int item) {
    return item == 0 || item == 1;
}
// GPRS_HOUR as the hour edit shows it: two digits and ":00" ("5" shows "05:00"); a text that
// is no hour is shown as it is, followed by ":00".
std::string ConnectionHourShown(std::string_view stored);
// The hour edit as it is left: "hh:00" from the hour typed before any ":" ("7" -> "07:00"),
// "00:00" when that is not an hour from 0 to 23.
std::string ConnectionHourText(std::string_view edit);

// COMMENTS shown (each TAB a line break, CR LF) and stored (each line break, then each ";",
// a TAB).
std::string CommentsShown(std::string_view stored);
std::string CommentsStored(std::string_view shown);

}  // namespace kvo
