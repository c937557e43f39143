#pragma once
// What a program answers before it creates anything (no display, no file, no device is
// touched: over SSH, in a script, in a package build): its help and its version.

#include <optional>
#include <string_view>

namespace kvo {

// "--help" or "-h" prints `usage`, "--version" prints `version` and a line end, on standard
// output; the exit code then (0), nothing when the program goes on.
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view usage,
                                       std::string_view version);

}  // namespace kvo
