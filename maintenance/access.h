#pragma once
// Maintenance access without windows: the dated passwords (seven digits that carry their last
// valid day), the two fixed passwords, kept in the settings as SHA-256 digests rather than in
// the clear, and the verdict on a typed password.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace kvo {

// Whole days since 30/12/1899 (the date serial of the data files' timestamps).
int DayNumber(const DateTime& date);

// The dated password valid up to and including day `dayNumber`: its five digits and their
// two-digit sum, in a fixed order of our own. nullopt for a day that five digits cannot carry.
std::optional<std::string> EncodeDatedPassword(int dayNumber);
// The last valid day of a dated password; nullopt when `text` is none (not seven digits, or a
// sum that does not match).
std::optional<int> DecodeDatedPassword(std::string_view text);

// The operator and administrator passwords, as digests. Read from the "Maintenance" section
// of a settings file ("OperatorPassword", "AdminPassword": lowercase hexadecimal SHA-256 of the
// password); a missing entry takes the digest of the usual password.
struct PasswordSettings {
    std::string operatorDigest;
    std::string adminDigest;
    static PasswordSettings Defaults();
    static PasswordSettings Load(const std::filesystem::path& iniPath);
};

// Lowercase hexadecimal SHA-256 of `text`.
std::string PasswordDigest(std::string_view text);

enum class PasswordVerdict {
    Granted,  // the operator password, or a dated password not yet past its day
    Admin,    // the administrator password: the admin window opens
    Wrong,    // "Wrong Password !"
};
PasswordVerdict CheckPassword(std::string_view typed, const PasswordSettings& settings, int today);

}  // namespace kvo
