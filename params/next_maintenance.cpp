/*
 * Turns a "mm/yyyy" text into a month name and year in English or French, and gives an empty text
 * for any other input.
 */
#include "params/next_maintenance.h"

namespace kvo {

// The literal for December in French is split because "c" and "e" are hex digits and would be read
// as part of the \xE9 escape.
std::string NextMaintenanceText(std::string_view nextMaint, bool english) {
    static const char* const kEnglish[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    // Windows-1252 bytes.
    static const char* const kFrench[] = {"Janvier",
                                          "F\xE9vrier",
                                          "Mars",
                                          "Avril",
                                          "Mai",
                                          "Juin",
                                          "Juillet",
                                          "Ao\xFBt",
                                          "Septembre",
                                          "Octobre",
                                          "Novembre",
                                          "D\xE9"
                                          "cembre"};
    if (nextMaint.size() != 7 || nextMaint[2] != '/') return {};
    // Position 2 is left out because it holds the slash. The digit test must precede the
    // arithmetic on characters below.
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u, 6u}) {
        if (nextMaint[i] < '0' || nextMaint[i] > '9') return {};
    }
    const int month = (nextMaint[0] - '0') * 10 + (nextMaint[1] - '0');
    // Keeps the table index within 0 to 11; "00" and "13" end here.
    if (month < 1 || month > 12) return {};
    return std::string(english ? kEnglish[month - 1] : kFrench[month - 1]) + " " +
           std::string(nextMaint.substr(3));
}

}  // namespace kvo
