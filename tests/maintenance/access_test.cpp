// Maintenance access without windows: dated passwords, the two fixed passwords from the
// settings (as digests), and the verdict on what is typed.
#include "maintenance/access.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

TEST(DatedPassword, RoundTripsAndRefusesWhatIsNotOne) {
    for (const int day : {0, 9, 45000, 46000, 99999}) {
        const auto text = EncodeDatedPassword(day);
        ASSERT_TRUE(text.has_value()) << day;
        EXPECT_EQ(text->size(), 7u);
        EXPECT_EQ(DecodeDatedPassword(*text), day) << *text;
    }
    EXPECT_FALSE(EncodeDatedPassword(100000).has_value());  // after the year 2173
    EXPECT_FALSE(EncodeDatedPassword(-1).has_value());
    const std::string good = *EncodeDatedPassword(46000);
    for (const std::string& bad :
         {std::string(), std::string("123456"), std::string("12345678"), good.substr(0, 6) + "a"}) {
        EXPECT_FALSE(DecodeDatedPassword(bad).has_value()) << bad;
    }
    // One digit of the day changed, the sum left as it was: refused (the sum no longer matches).
    int refused = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        std::string changed = good;
        changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
        refused += !DecodeDatedPassword(changed).has_value();
    }
    EXPECT_EQ(refused, 7);
}

TEST(CheckPassword, FixedAndDatedPasswords) {
    const PasswordSettings settings = PasswordSettings::Defaults();
    const int today = DayNumber(DateTime{2026, 12, 14, 15, 30, 0});
    EXPECT_EQ(CheckPassword("pivoxu63", settings, today), PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword("rulemo40718", settings, today), PasswordVerdict::Admin);
    EXPECT_EQ(CheckPassword("PIVOXU63", settings, today), PasswordVerdict::Wrong);
    EXPECT_EQ(CheckPassword("", settings, today), PasswordVerdict::Wrong);
    // Valid up to and including its day.
    EXPECT_EQ(CheckPassword(*EncodeDatedPassword(today), settings, today),
              PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword(*EncodeDatedPassword(today - 1), settings, today),
              PasswordVerdict::Wrong);
}

// The settings hold digests, never the passwords; another password set there replaces the
// usual one.
TEST(PasswordSettings, DigestsFromTheSettingsFile) {
    test::TempDir dir;
    test::WriteFile(dir / "kvo.ini",
                    "[Maintenance]\r\nOperatorPassword=" + PasswordDigest("cellar42") + "\r\n");
    const PasswordSettings s = PasswordSettings::Load(dir / "kvo.ini");
    const int today = DayNumber(DateTime{2026, 12, 14, 0, 0, 0});
    EXPECT_EQ(CheckPassword("cellar42", s, today), PasswordVerdict::Granted);
    EXPECT_EQ(CheckPassword("pivoxu63", s, today), PasswordVerdict::Wrong);
    EXPECT_EQ(CheckPassword("rulemo40718", s, today),
              PasswordVerdict::Admin);  // not set: the usual
    EXPECT_EQ(PasswordDigest("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const PasswordSettings missing = PasswordSettings::Load(dir / "absent.ini");
    EXPECT_EQ(missing.operatorDigest, PasswordSettings::Defaults().operatorDigest);
}

}  // namespace
}  // namespace kvo
