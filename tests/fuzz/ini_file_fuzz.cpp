// Fuzz target: any bytes as a settings or parameter file. Reading never fails; what a read
// gives back survives a write and a second read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ini_file.h"
#include "params/parameter_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kvo::IniDocument doc = kvo::IniDocument::Parse(text);
    const std::string master1 = doc.ReadString("Master", "1", "0");
    doc.ReadInteger("SETTINGS", "Width", 800);
    doc.WriteString("Master", "2", "value=with;odd,chars");
    const kvo::IniDocument again = kvo::IniDocument::Parse(doc.Serialize());
    // The entry written reads back, and an entry not written keeps its value (unless the
    // input held entries that only differ in case or blanks, which resolve to the first).
    if (again.ReadString("Master", "2", "") != "value=with;odd,chars") __builtin_trap();
    if (master1.find_first_of("\r\n") == std::string::npos &&
        again.ReadString("Master", "1", "0") != master1) {
        __builtin_trap();
    }
    return 0;
}
