#pragma once
// The two field-splitting helpers used by every reader of data files, header streams and
// probe replies.

#include <string>
#include <string_view>

namespace kvo {

// Characters before the first `sep`; the whole text when `sep` does not occur.
constexpr std::string_view TextBefore(std::string_view text, char sep) {
    const auto pos = text.find(sep);
    return pos == std::string_view::npos ? text : text.substr(0, pos);
}

// Characters after the first `sep`; empty when `sep` does not occur or ends the text.
constexpr std::string_view TextAfter(std::string_view text, char sep) {
    const auto pos = text.find(sep);
    return pos == std::string_view::npos ? std::string_view{} : text.substr(pos + 1);
}

// The text between the first and the second ';' (to the end when there is no second):
// how a header line "KEY;value;" and a probe field reply give up their value.
constexpr std::string_view FieldValue(std::string_view line) {
    return TextBefore(TextAfter(line, ';'), ';');
}

// A line of a file as a message quotes it: control bytes as \xNN, at most 80 bytes ("..."
// after a cut).
std::string QuotedLine(std::string_view line);

}  // namespace kvo
