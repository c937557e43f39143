/*
 * Scans the arguments from left to right and answers the first help or version option found,
 * ignoring the others.
 */
#include "common/early_answers.h"

#include <cstdio>
#include <string>

namespace kvo {

std::optional<int> AnswerHelpOrVersion(int argc, char** argv, std::string_view usage,
                                       std::string_view version) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return 0;
        }
        if (a == "--version") {
            // The precision bounds the output, because a string_view need not end with a null.
            std::printf("%.*s\n", static_cast<int>(version.size()), version.data());
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace kvo
