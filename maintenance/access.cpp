/*
 * Decides what a typed password opens, and keeps the settings that decision rests on.
 * PasswordSettings::Load fetches the two stored hashes; CheckPassword tries the typed text against
 * both through VerifyPassword, then reads it as a dated password with decode_password, which needs
 * no store. HashPasswordWithSalt writes the text form that ParseHash takes apart, so the two must
 * change together. PasswordLockout is not consulted by CheckPassword: the caller has to ask it
 * before a check and report the outcome afterwards. The automatic access choice lives in a
 * settings application of its own for each program name.
 */
#include "maintenance/access.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QSettings>
#include <QString>
#include <array>
#include <charconv>
#include <filesystem>
#include <memory>
#include <vector>

namespace kvo {

namespace {

// Where each digit goes: the five digits of the day (0-4) and of their sum (5-6) are written in
// this order.
constexpr std::array<int, 7> kOrder = {3, 5, 0, 4, 6, 2, 1};

constexpr std::string_view kHashScheme = "pbkdf2-sha256";
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kSaltBytes = 16;
// Upper bound for a count read from the settings: without it, a damaged entry with a huge number
// would keep a password check busy for a very long time.
constexpr int kMaxIterations = 10'000'000;

constexpr char kOrganisation[] = "Brisel";
// The application and key names locate passwords already saved. After a renaming, the old entries
// would look absent and StoredOr would return the built-in hashes instead.
constexpr char kPasswordApplication[] = "Maintenance";
constexpr char kOperatorKey[] = "OperatorPassword";
constexpr char kAdminKey[] = "AdminPassword";
constexpr char kAccessKey[] = "Access";

// The usual passwords, hashed once with salts of their own: the program holds no other form
// of them.
constexpr char kDefaultOperatorHash[] =
    "pbkdf2-sha256$75000$8x4v6QWSq8lXYG52EzRZ3g==$M4kWyvAyJbuTBLhBGm76h3PzNIP3aWdlz5YUr7gbVC0=";
constexpr char kDefaultAdminHash[] =
    "pbkdf2-sha256$75000$Ln0p/xbHs9sAzFTbv2tXrQ==$xf9Uvg2vD718svTf7p0/I8nAAC4R5/qNbTddL4gT35c=";

QByteArray Bytes(std::string_view s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Text(const QByteArray& b) {
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Splits at each '$' and accepts exactly four parts. In the last turn `end` is npos, and substr
// cuts the oversized length down to the rest of the text.
std::optional<ParsedHash> ParseHash(std::string_view stored) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = stored.find('$', start);
        parts.push_back(stored.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (parts.size() != 4 || parts[0] != kHashScheme) return std::nullopt;
    ParsedHash p;
    const auto [end, ec] =
        std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), p.iterations);
    // The number must fill its whole part: "75000x" stops from_chars before the end and is
    // refused, as are an empty part and a value too large for int.
    if (ec != std::errc() || end != parts[1].data() + parts[1].size() || p.iterations < 1 ||
        p.iterations > kMaxIterations)
        return std::nullopt;
    const auto decode = [](std::string_view b64) {
        return QByteArray::fromBase64Encoding(Bytes(b64), QByteArray::AbortOnBase64DecodingErrors);
    };
    const QByteArray::FromBase64Result salt = decode(parts[2]);
    const QByteArray::FromBase64Result hash = decode(parts[3]);
    // The salt may have any length but zero, while the hash must have the exact size that
    // VerifyPassword derives, or the comparison could never succeed.
    if (!salt || !hash || salt.decoded.isEmpty() ||
        static_cast<std::size_t>(hash.decoded.size()) != kHashBytes)
        return std::nullopt;
    p.salt = salt.decoded;
    p.hash = hash.decoded;
    return p;
}

// Equal sizes and bytes, in a time that depends on the sizes only.
bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::unique_ptr<QSettings> PasswordStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
                                       kPasswordApplication);
}

// The stored hash of `key`; the built-in one when the entry is absent. An entry that is there
// but holds no valid hash is damaged: it yields no hash at all (every password refused) and
// is named in `damage`.
std::string StoredOr(QSettings& s, const char* key, const char* fallback, std::string& damage) {
    if (!s.contains(key)) return fallback;
    const std::string value = s.value(key).toString().toStdString();
    if (IsPasswordHash(value)) return value;
    damage += std::string(damage.empty() ? "" : ", ") + key;
    return {};
}

// The length is checked before the store is opened, so a refused password leaves the previous
// entry as it was.
SetPasswordResult StorePassword(const char* key, std::string_view password) {
    if (!IsValidPasswordLength(password)) return SetPasswordResult::BadLength;
    const auto s = PasswordStore();
    s->setValue(key, QString::fromStdString(HashPassword(password)));
    // setValue alone may leave the change in memory; sync writes it out, so that the status read
    // next covers the write itself.
    s->sync();
    return s->status() == QSettings::NoError ? SetPasswordResult::Stored
                                             : SetPasswordResult::WriteFailed;
}

std::unique_ptr<QSettings> AccessStore(std::string_view app) {
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, kOrganisation,
        QString::fromUtf8(app.data(), static_cast<qsizetype>(app.size())));
}

}  // namespace

int DayNumber(const DateTime& date) {
    return static_cast<int>(ToSeconds(DateTime{date.year, date.month, date.day, 0, 0, 0}) / 86400);
}

// The product needs 64 bits: from day 24856 on, the seconds no longer fit a 32-bit int.
DateTime DayDate(int dayNumber) {
    return FromSeconds(static_cast<std::int64_t>(dayNumber) * 86400);
}

// Day 12345 has the digit sum 15, so `digits` becomes "1234515"; picking positions 3, 5, 0, 4, 6,
// 2, 1 gives "4115532". Five digits add up to 45 at most, so two places hold the sum.
std::optional<std::string> encode_password(int dayNumber) {
    if (dayNumber < 1 || dayNumber > 99999) return std::nullopt;
    std::string digits(7, '0');
    int sum = 0;
    // Filled from the last digit backwards, which leaves the leading zeros of a small day in
    // place.
    for (int i = 4, v = dayNumber; i >= 0; --i, v /= 10) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        sum += v % 10;
    }
    digits[5] = static_cast<char>('0' + sum / 10);
    digits[6] = static_cast<char>('0' + sum % 10);
    std::string out(7, '0');
    for (std::size_t i = 0; i < 7; ++i) out[i] = digits[static_cast<std::size_t>(kOrder[i])];
    return out;
}

std::optional<int> decode_password(std::string_view text) {
    if (text.size() != 7) return std::nullopt;
    std::string digits(7, '0');
    for (std::size_t i = 0; i < 7; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // The inverse of the step in encode_password: there kOrder picks the source position, here
        // the target, so one table serves both directions.
        digits[static_cast<std::size_t>(kOrder[i])] = text[i];
    }
    int day = 0, sum = 0;
    for (int i = 0; i < 5; ++i) {
        day = day * 10 + (digits[static_cast<std::size_t>(i)] - '0');
        sum += digits[static_cast<std::size_t>(i)] - '0';
    }
    if (sum != (digits[5] - '0') * 10 + (digits[6] - '0')) return std::nullopt;
    if (day == 0) return std::nullopt;  // "0000000": day 0 is no date, not 30/12/1899
    return day;
}

std::string HashPassword(std::string_view password, int iterations) {
    // Four 32-bit random words make the 16 salt bytes, as the generator fills whole words. A new
    // salt per call gives the same password a different text each time.
    std::array<quint32, kSaltBytes / 4> salt{};
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    return HashPasswordWithSalt(
        password, std::string_view(reinterpret_cast<const char*>(salt.data()), kSaltBytes),
        iterations);
}

// Base64 never produces a '$', so the separators stay unambiguous for ParseHash.
std::string HashPasswordWithSalt(std::string_view password, std::string_view salt, int iterations) {
    const std::string hash = Pbkdf2HmacSha256(password, salt, iterations, kHashBytes);
    return std::string(kHashScheme) + "$" + std::to_string(iterations) + "$" +
           Text(Bytes(salt).toBase64()) + "$" + Text(Bytes(hash).toBase64());
}

bool IsPasswordHash(std::string_view stored) {
    return ParseHash(stored).has_value();
}

bool VerifyPassword(std::string_view typed, std::string_view stored) {
    const std::optional<ParsedHash> p = ParseHash(stored);
    if (!p) return false;
    // Salt and iteration count come from the stored text, not from today's defaults, so hashes
    // made with another count still verify.
    const std::string hash = Pbkdf2HmacSha256(
        typed, std::string_view(p->salt.constData(), static_cast<std::size_t>(p->salt.size())),
        p->iterations, kHashBytes);
    return ConstantTimeEqual(Bytes(hash), p->hash);
}

bool IsValidPasswordLength(std::string_view password) {
    // Counts code points, not bytes or UTF-16 units: an accented letter of two UTF-8 bytes counts
    // once.
    const qsizetype n =
        QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size())).toUcs4().size();
    return n >= kMinPasswordLength && n <= kMaxPasswordLength;
}

PasswordSettings PasswordSettings::Defaults() {
    return {kDefaultOperatorHash, kDefaultAdminHash, {}};
}

PasswordSettings PasswordSettings::Load() {
    const auto s = PasswordStore();
    const std::string file = s->fileName().toStdString();
    PasswordSettings p;
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing.
    const bool folder = std::filesystem::is_directory(file, ec);
    if (s->status() != QSettings::NoError || folder) {
        // A store that is there and cannot be read: nothing in it can be trusted, and the
        // built-in passwords must not come back because of it.
        p.damage = "The password store " + file +
                   " cannot be read: every operator and administrator password is refused. "
                   "Remove it to return to the usual passwords, then set them anew.";
        // Both hashes are still empty here, and VerifyPassword refuses any password against an
        // empty text.
        return p;
    }
    std::string keys;
    p.operatorHash = StoredOr(*s, kOperatorKey, kDefaultOperatorHash, keys);
    p.adminHash = StoredOr(*s, kAdminKey, kDefaultAdminHash, keys);
    if (!keys.empty()) {
        p.damage = "The password store " + file + " is damaged (" + keys +
                   " holds no valid password hash): that password is refused. Remove the "
                   "entry, or the file, to return to the usual password, then set it anew.";
    }
    return p;
}

SetPasswordResult SetOperatorPassword(std::string_view password) {
    return StorePassword(kOperatorKey, password);
}

SetPasswordResult SetAdminPassword(std::string_view password) {
    return StorePassword(kAdminKey, password);
}

// `today` must be counted as DayNumber counts. A password for day 12345 is granted while today is
// 12345 and wrong at 12346. If both hashes match, the operator verdict wins.
PasswordVerdict CheckPassword(std::string_view typed, const PasswordSettings& settings, int today) {
    // Both hashes are always computed: the time taken does not tell which one matched.
    const bool isOperator = VerifyPassword(typed, settings.operatorHash);
    const bool isAdmin = VerifyPassword(typed, settings.adminHash);
    if (isOperator) return PasswordVerdict::Granted;
    if (isAdmin) return PasswordVerdict::Admin;
    const std::optional<int> lastDay = decode_password(typed);
    return lastDay && *lastDay >= today ? PasswordVerdict::Granted : PasswordVerdict::Wrong;
}

// The wait ends exactly at `until_`: with a wait set to end at 6000, 4000 gives 2000 and 6000
// gives 0. An expired value may stay, since the comparison ignores it.
std::int64_t PasswordLockout::RemainingMs(std::int64_t nowMs) const {
    return until_ && nowMs < *until_ ? *until_ - nowMs : 0;
}

bool PasswordLockout::RecordWrong(std::int64_t nowMs) {
    if (Locked(nowMs)) return false;  // not answered: not counted
    if (++wrongInARow_ < maxWrong_) return false;
    // Cleared as the wait starts, so a full series of wrong passwords is needed again before the
    // next one.
    wrongInARow_ = 0;
    until_ = nowMs + waitMs_;
    return true;
}

bool ReadAutoAccess(std::string_view app) {
    const auto s = AccessStore(app);
    if (s->status() != QSettings::NoError) return false;
    // The comparison is exact and case-sensitive; a missing value reads as an empty string and so
    // means no automatic access.
    return s->value(kAccessKey).toString() == QLatin1String("Auto");
}

bool WriteAutoAccess(std::string_view app, bool autoAccess) {
    const auto s = AccessStore(app);
    s->setValue(kAccessKey, autoAccess ? QStringLiteral("Auto") : QStringLiteral("Manuel"));
    s->sync();
    return s->status() == QSettings::NoError;
}

}  // namespace kvo
