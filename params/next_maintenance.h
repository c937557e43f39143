#pragma once
// The next maintenance as the reading windows of both programs show it: the month of a
// "mm/yyyy" field (the QPX204's NEXT_MAINT, the TERN3's field 5) in words.

#include <string>
#include <string_view>

namespace kvo {

// "March 2027" (or "Mars 2027") for "03/2027"; empty for anything else. Windows-1252 bytes.
std::string NextMaintenanceText(std::string_view nextMaint, bool english);

}  // namespace kvo
