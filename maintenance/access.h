#pragma once
// Maintenance access without windows: the dated passwords (seven digits that carry their last
// valid day), the operator and administrator passwords kept in the user settings as salted
// password hashes (never in the clear), the verdict on a typed password, the pause after
// repeated wrong passwords, and the per-user choice of entering maintenance without a password.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/date_time.h"

namespace kvo {

// Whole days since 30/12/1899 (the date serial of the data files' timestamps).
int DayNumber(const DateTime& date);
// The date of day `dayNumber` (at midnight).
DateTime DayDate(int dayNumber);

// The dated password valid up to and including day `dayNumber`: its five digits and their
// two-digit sum, in a fixed order of our own. nullopt for a day that five digits cannot carry
// (day 0 or before, or after 13/10/2173).
std::optional<std::string> encode_password(int dayNumber);
// The last valid day of a dated password; nullopt when `text` is none (not seven digits, a sum
// that does not match, or day 0: "0000000" carries no date).
std::optional<int> decode_password(std::string_view text);

// --- Salted password hashes -----------------------------------------------------------------
//
// Stored as "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>": PBKDF2-HMAC-SHA256 of
// the password's UTF-8 bytes with a random 16-byte salt, 32 bytes of hash. The iteration count
// travels with the text, so that a later default does not invalidate what is stored.

// 75,000 iterations: a wrong password (checked against both hashes) costs about 85 ms here.
inline constexpr int kPasswordIterations = 75000;
inline constexpr int kMinPasswordLength = 1;
inline constexpr int kMaxPasswordLength = 16;

// PBKDF2 (RFC 8018) with HMAC-SHA256: `length` bytes derived from `password` and `salt`.
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, int iterations,
                             std::size_t length);

// A fresh salted hash of `password` (salt from the system's random source).
std::string HashPassword(std::string_view password, int iterations = kPasswordIterations);
// The same with a given salt (for tests and for the built-in defaults).
std::string HashPasswordWithSalt(std::string_view password, std::string_view salt, int iterations);
// True when `stored` is a well-formed salted hash (iterations 1 to 10,000,000, a salt, 32 bytes
// of hash).
bool IsPasswordHash(std::string_view stored);
// True when `typed` is the password whose hash `stored` is; compares in constant time. False
// for a malformed `stored`.
bool VerifyPassword(std::string_view typed, std::string_view stored);

// A password has 1 to 16 characters (Unicode characters of its UTF-8 text).
bool IsValidPasswordLength(std::string_view password);

// The operator and administrator passwords as salted hashes, from the user settings shared by
// both programs (organisation "Brisel", application "Maintenance", keys "OperatorPassword" and
// "AdminPassword"). An absent entry takes the built-in hash of the usual password; the store
// fails closed: an entry that holds no valid hash (empty, garbled), or a store that is there
// and cannot be read (a folder, unreadable), gives no hash, so that every password of that
// entry is refused, and `damage` says so and how to reset it.
struct PasswordSettings {
    std::string operatorHash;
    std::string adminHash;
    std::string damage;  // empty when the store is sound
    static PasswordSettings Defaults();
    static PasswordSettings Load();
};

enum class SetPasswordResult {
    Stored,
    BadLength,    // not 1 to 16 characters: nothing stored
    WriteFailed,  // the settings could not be written
};
// Stores a fresh salted hash of `password` as the operator (administrator) password.
SetPasswordResult SetOperatorPassword(std::string_view password);
SetPasswordResult SetAdminPassword(std::string_view password);

enum class PasswordVerdict {
    Granted,  // the operator password, or a dated password not yet past its day
    Admin,    // the administrator password: the admin window opens
    Wrong,    // "Wrong Password !"
};
PasswordVerdict CheckPassword(std::string_view typed, const PasswordSettings& settings, int today);

// After `maxWrong` wrong passwords in a row the password window does not answer for `waitMs`;
// a right password starts the count again, and so does the end of a wait. Times are
// milliseconds of any steady clock, given by the caller.
class PasswordLockout {
  public:
    static constexpr int kMaxWrong = 5;
    static constexpr std::int64_t kWaitMs = 5000;

    explicit PasswordLockout(int maxWrong = kMaxWrong, std::int64_t waitMs = kWaitMs)
        : maxWrong_(maxWrong), waitMs_(waitMs) {}
    // How long before a password is answered again; 0 when it is answered now.
    std::int64_t RemainingMs(std::int64_t nowMs) const;
    bool Locked(std::int64_t nowMs) const { return RemainingMs(nowMs) > 0; }
    // A wrong password at `nowMs`; true when it starts a wait.
    bool RecordWrong(std::int64_t nowMs);
    void RecordRight() { wrongInARow_ = 0; }
    int WrongInARow() const { return wrongInARow_; }

  private:
    int maxWrong_;
    std::int64_t waitMs_;
    int wrongInARow_ = 0;
    std::optional<std::int64_t> until_;
};

// The per-user "Access" value of a program (organisation "Brisel", application `app`: "KVO",
// "Tern3"): "Auto" enters maintenance at start without a password; "Manuel", a missing value
// or unreadable settings do not.
bool ReadAutoAccess(std::string_view app);
// Writes "Auto" or "Manuel"; false when the settings could not be written.
bool WriteAutoAccess(std::string_view app, bool autoAccess);

}  // namespace kvo
