#pragma once
// Values every probe of the family and both programs share, over USB and serial alike.

#include <string_view>

namespace kvo {

// What a probe of this family answers to the identification request (8 ASCII characters).
inline constexpr std::string_view kIdentificationString = "RNPROBE1";
// The word that the USB product string (string descriptor 1) of a probe contains.
inline constexpr std::string_view kMakerWord = "Brisel";

}  // namespace kvo
