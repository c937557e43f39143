#pragma once
// The machine-wide settings the program only reads (written by the installer or an
// administrator): organisation "Brisel", application "KVO", group "Settings".

#include <optional>
#include <string>

namespace kvo {

// The "Path" value; nullopt when the key or the value is absent.
std::optional<std::string> ReadMachinePathValue();

}  // namespace kvo
