#include "maintenance/access.h"

#include <QCryptographicHash>
#include <array>

#include "common/ini_file.h"

namespace kvo {

namespace {

// Where each digit goes: the five digits of the day (0-4) and of their sum (5-6) are written in
// this order.
constexpr std::array<int, 7> kOrder = {3, 5, 0, 4, 6, 2, 1};

constexpr std::string_view kSection = "Maintenance";

}  // namespace

int DayNumber(const DateTime& date) {
    return static_cast<int>(ToSeconds(DateTime{date.year, date.month, date.day, 0, 0, 0}) / 86400);
}

std::optional<std::string> EncodeDatedPassword(int dayNumber) {
    if (dayNumber < 0 || dayNumber > 99999) return std::nullopt;
    std::string digits(7, '0');
    int sum = 0;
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

std::optional<int> DecodeDatedPassword(std::string_view text) {
    if (text.size() != 7) return std::nullopt;
    std::string digits(7, '0');
    for (std::size_t i = 0; i < 7; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        digits[static_cast<std::size_t>(kOrder[i])] = text[i];
    }
    int day = 0, sum = 0;
    for (int i = 0; i < 5; ++i) {
        day = day * 10 + (digits[static_cast<std::size_t>(i)] - '0');
        sum += digits[static_cast<std::size_t>(i)] - '0';
    }
    if (sum != (digits[5] - '0') * 10 + (digits[6] - '0')) return std::nullopt;
    return day;
}

std::string PasswordDigest(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

PasswordSettings PasswordSettings::Defaults() {
    return {PasswordDigest("pivoxu63"), PasswordDigest("rulemo40718")};
}

PasswordSettings PasswordSettings::Load(const std::filesystem::path& iniPath) {
    const PasswordSettings defaults = Defaults();
    const IniDocument doc = IniDocument::Load(iniPath);
    return {doc.ReadString(kSection, "OperatorPassword", defaults.operatorDigest),
            doc.ReadString(kSection, "AdminPassword", defaults.adminDigest)};
}

PasswordVerdict CheckPassword(std::string_view typed, const PasswordSettings& settings, int today) {
    const std::string digest = PasswordDigest(typed);
    if (digest == settings.operatorDigest) return PasswordVerdict::Granted;
    if (digest == settings.adminDigest) return PasswordVerdict::Admin;
    const std::optional<int> lastDay = DecodeDatedPassword(typed);
    return lastDay && *lastDay >= today ? PasswordVerdict::Granted : PasswordVerdict::Wrong;
}

}  // namespace kvo
