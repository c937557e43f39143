// Maintenance access without windows: dated passwords, the salted hashes of the two passwords
// in the user settings, the verdict on what is typed, the pause after wrong passwords, and the
// per-user automatic access.
#include "maintenance/access.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSettings>
#include <chrono>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// The user settings of this process live in a folder of its own, set before any QSettings is
// made (QSettings keeps the folder it first found).
class ConfigHome : public ::testing::Environment {
  public:
    void SetUp() override { qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.Path())); }
    test::TempDir dir;
};
ConfigHome* const gConfig =
    static_cast<ConfigHome*>(::testing::AddGlobalTestEnvironment(new ConfigHome));

void ClearSettings() {
    for (const char* app : {"Maintenance", "KVO", "Tern3"})
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", app).clear();
}

class Settings : public ::testing::Test {
  protected:
    void SetUp() override { ClearSettings(); }
    void TearDown() override { ClearSettings(); }
};

std::string Hex(const std::string& bytes) {
    return QByteArray::fromStdString(bytes).toHex().toStdString();
}

TEST(DatedPassword, RoundTripsAndRefusesWhatIsNotOne) {
    for (const int day : {1, 9, 45000, 46000, 99999}) {
        const auto text = encode_password(day);
        ASSERT_TRUE(text.has_value()) << day;
        EXPECT_EQ(text->size(), 7u);
        EXPECT_EQ(decode_password(*text), day) << *text;
    }
    EXPECT_FALSE(encode_password(100000).has_value());  // after the year 2173
    EXPECT_FALSE(encode_password(-1).has_value());
    // Day 0 is no date: the code of all zeros (whose sum matches) is no password.
    EXPECT_FALSE(encode_password(0).has_value());
    EXPECT_FALSE(decode_password("0000000").has_value());
    const std::string good = *encode_password(46000);
    for (const std::string& bad :
         {std::string(), std::string("123456"), std::string("12345678"), good.substr(0, 6) + "a"}) {
        EXPECT_FALSE(decode_password(bad).has_value()) << bad;
    }
    // One digit of the day changed, the sum left as it was: refused (the sum no longer matches).
    int refused = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        std::string changed = good;
        changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
        refused += !decode_password(changed).has_value();
    }
    EXPECT_EQ(refused, 7);
}

TEST(DatedPassword, DayNumbersAndDates) {
    EXPECT_EQ(DayNumber(DateTime{1899, 12, 30, 23, 59, 0}), 0);
    EXPECT_EQ(DayDate(99999), (DateTime{2173, 10, 13, 0, 0, 0}));  // the last day carried
    const DateTime d{2031, 2, 28, 0, 0, 0};
    EXPECT_EQ(DayDate(DayNumber(d)), d);
}

// Published PBKDF2-HMAC-SHA256 vectors: two blocks of output, one and many iterations.
TEST(PasswordHash, Pbkdf2MatchesKnownVectors) {
    EXPECT_EQ(Hex(Pbkdf2HmacSha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(Hex(Pbkdf2HmacSha256("Password", "NaCl", 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(PasswordHash, SaltedSelfDescribingAndVerified) {
    const std::string a = HashPassword("cellar42", 1000);
    const std::string b = HashPassword("cellar42", 1000);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u) << a;
    EXPECT_EQ(a.find("cellar42"), std::string::npos);
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_TRUE(VerifyPassword("cellar42", a));
    EXPECT_TRUE(VerifyPassword("cellar42", b));
    EXPECT_FALSE(VerifyPassword("cellar43", a));
    EXPECT_FALSE(VerifyPassword("", a));
    // Malformed stored texts never verify.
    const std::string salted = HashPasswordWithSalt("x", "0123456789abcdef", 10);
    for (const std::string& bad :
         {std::string(), std::string("cellar42"), salted + "$", "sha1" + salted.substr(13),
          std::string("pbkdf2-sha256$0$MDEyMzQ1Njc4OWFiY2RlZg==$") + salted.substr(43),
          std::string("pbkdf2-sha256$10$$") + salted.substr(43),
          salted.substr(0, salted.size() - 4)}) {
        EXPECT_FALSE(IsPasswordHash(bad)) << bad;
        EXPECT_FALSE(VerifyPassword("x", bad)) << bad;
    }
    EXPECT_TRUE(VerifyPassword("x", salted));
}

TEST(PasswordHash, LengthOneToSixteenCharacters) {
    EXPECT_FALSE(IsValidPasswordLength(""));
    EXPECT_TRUE(IsValidPasswordLength("a"));
    EXPECT_TRUE(IsValidPasswordLength(std::string(16, 'a')));
    EXPECT_FALSE(IsValidPasswordLength(std::string(17, 'a')));
    // Characters, not bytes: sixteen "é" are 32 bytes.
    std::string accents;
    for (int i = 0; i < 16; ++i) accents += "\xC3\xA9";
    EXPECT_TRUE(IsValidPasswordLength(accents));
}

// The built-in hashes are of the usual passwords, at a cost a window can afford.
TEST(CheckPassword, FixedAndDatedPasswords) {
    const PasswordSettings settings = PasswordSettings::Defaults();
    const int today = DayNumber(DateTime{2026, 12, 14, 15, 30, 0});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CheckPassword("pivoxu63", settings, today), PasswordVerdict::Granted);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1000));  // under 100 ms on the build machine
    EXPECT_EQ(CheckPassword("rulemo40718", settings, today), PasswordVerdict::Admin);
    EXPECT_EQ(CheckPassword("PIVOXU63", settings, today), PasswordVerdict::Wrong);
    EXPECT_EQ(CheckPassword("", settings, today), PasswordVerdict::Wrong);
    // Valid up to and including its day.
    EXPECT_EQ(CheckPassword(*encode_password(today), settings, today), PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword(*encode_password(today + 400), settings, today),
              PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword(*encode_password(today - 1), settings, today), PasswordVerdict::Wrong);
}

// The store fails closed: an absent entry takes the usual password; an entry that is there
// and holds no valid hash (empty, garbled), or a store that cannot be read (here a folder where
// the file should be), refuses every password it should hold and says why.
TEST_F(Settings, AbsentEntriesTakeTheUsualPasswordsAndADamagedStoreFailsClosed) {
    const int today = DayNumber(DateTime{2026, 12, 14, 0, 0, 0});
    const PasswordSettings sound = PasswordSettings::Load();
    EXPECT_EQ(sound.operatorHash, PasswordSettings::Defaults().operatorHash);
    EXPECT_TRUE(sound.damage.empty());
    EXPECT_EQ(CheckPassword("rulemo40718", sound, today), PasswordVerdict::Admin);
    for (const char* stored : {"", "not a hash", "pbkdf2-sha256$75000$AAAA$BBBB"}) {
        ClearSettings();
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "Maintenance");
        s.setValue("AdminPassword", stored);
        s.sync();
        const PasswordSettings p = PasswordSettings::Load();
        EXPECT_EQ(CheckPassword("rulemo40718", p, today), PasswordVerdict::Wrong) << stored;
        EXPECT_EQ(CheckPassword("pivoxu63", p, today), PasswordVerdict::Granted) << stored;
        EXPECT_NE(p.damage.find("AdminPassword holds no valid password hash"), std::string::npos)
            << p.damage;
        // A dated password does not depend on the store.
        EXPECT_EQ(CheckPassword(*encode_password(today), p, today), PasswordVerdict::Granted);
    }
    ClearSettings();
    const std::string file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "Maintenance")
            .fileName()
            .toStdString();
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    const PasswordSettings folder = PasswordSettings::Load();
    std::filesystem::remove(file);
    EXPECT_EQ(CheckPassword("rulemo40718", folder, today), PasswordVerdict::Wrong);
    EXPECT_EQ(CheckPassword("pivoxu63", folder, today), PasswordVerdict::Wrong);
    EXPECT_NE(folder.damage.find("cannot be read"), std::string::npos) << folder.damage;
}

// A new password is stored as a salted hash in the shared settings: it replaces the usual one
// for this password only, and its text is nowhere in the settings file.
TEST_F(Settings, SetPasswordStoresASaltedHash) {
    const int today = DayNumber(DateTime{2026, 12, 14, 0, 0, 0});
    EXPECT_EQ(SetOperatorPassword("cellar42"), SetPasswordResult::Stored);
    PasswordSettings s = PasswordSettings::Load();
    EXPECT_TRUE(IsPasswordHash(s.operatorHash));
    EXPECT_EQ(CheckPassword("cellar42", s, today), PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword("pivoxu63", s, today), PasswordVerdict::Wrong);
    EXPECT_EQ(CheckPassword("rulemo40718", s, today), PasswordVerdict::Admin);  // not set

    EXPECT_EQ(SetAdminPassword("boss"), SetPasswordResult::Stored);
    s = PasswordSettings::Load();
    EXPECT_EQ(CheckPassword("boss", s, today), PasswordVerdict::Admin);
    EXPECT_EQ(CheckPassword("rulemo40718", s, today), PasswordVerdict::Wrong);

    const std::string file =
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "Maintenance")
            .fileName()
            .toStdString();
    EXPECT_EQ(file.rfind(gConfig->dir.Path().string(), 0), 0u) << file;
    const std::string content = test::ReadFile(file);
    EXPECT_NE(content.find("OperatorPassword"), std::string::npos);
    EXPECT_EQ(content.find("cellar42"), std::string::npos);
    EXPECT_EQ(content.find("boss"), std::string::npos);

    EXPECT_EQ(SetOperatorPassword(""), SetPasswordResult::BadLength);
    EXPECT_EQ(SetAdminPassword(std::string(17, 'x')), SetPasswordResult::BadLength);
    EXPECT_EQ(PasswordSettings::Load().adminHash, s.adminHash);  // unchanged
}

TEST_F(Settings, AutoAccessPerProgram) {
    EXPECT_FALSE(ReadAutoAccess("KVO"));  // missing
    EXPECT_TRUE(WriteAutoAccess("KVO", true));
    EXPECT_TRUE(ReadAutoAccess("KVO"));
    EXPECT_FALSE(ReadAutoAccess("Tern3"));
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "KVO")
                  .value("Access")
                  .toString(),
              "Auto");
    EXPECT_TRUE(WriteAutoAccess("KVO", false));
    EXPECT_FALSE(ReadAutoAccess("KVO"));
    EXPECT_EQ(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "KVO")
                  .value("Access")
                  .toString(),
              "Manuel");
    for (const char* other : {"auto", "Yes", ""}) {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Brisel", "Tern3")
            .setValue("Access", other);
        EXPECT_FALSE(ReadAutoAccess("Tern3")) << other;
    }
}

TEST(PasswordLockout, FiveWrongInARowWaitFiveSeconds) {
    PasswordLockout lockout;
    std::int64_t now = 1000;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(lockout.RecordWrong(now += 10));
    EXPECT_FALSE(lockout.Locked(now));
    EXPECT_TRUE(lockout.RecordWrong(now += 10));  // the fifth
    EXPECT_TRUE(lockout.Locked(now));
    EXPECT_EQ(lockout.RemainingMs(now + 1000), 4000);
    EXPECT_FALSE(lockout.RecordWrong(now + 1000));  // not answered while it waits
    EXPECT_TRUE(lockout.Locked(now + 4999));
    EXPECT_FALSE(lockout.Locked(now + 5000));
    EXPECT_EQ(lockout.WrongInARow(), 0);  // five more before the next wait

    // A right password starts the count again.
    now += 5000;
    for (int i = 0; i < 4; ++i) lockout.RecordWrong(now += 10);
    lockout.RecordRight();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(lockout.RecordWrong(now += 10));
    EXPECT_FALSE(lockout.Locked(now));
    EXPECT_TRUE(lockout.RecordWrong(now += 10));
}

}  // namespace
}  // namespace kvo
