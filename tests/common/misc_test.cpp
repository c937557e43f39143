#include <gtest/gtest.h>

#include "common/cp1252.h"
#include "common/text_fields.h"
#include "common/working_directory.h"

namespace kvo {
namespace {

TEST(TextFields, BeforeAndAfter) {
    const struct {
        const char* text;
        char sep;
        const char* before;
        const char* after;
    } cases[] = {
        {"KEY;;", ';', "KEY", ";"},
        {";", ';', "", ""},
        {"abc", ';', "abc", ""},
        {"", ';', "", ""},
        {"a;b;c", ';', "a", "b;c"},
        {"x;", ';', "x", ""},
        {"0\t12\t34", '\t', "0", "12\t34"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBefore(c.text, c.sep), c.before) << c.text;
        EXPECT_EQ(TextAfter(c.text, c.sep), c.after) << c.text;
    }
    EXPECT_EQ(FieldValue("N_SLAVES;5;"), "5");
    EXPECT_EQ(FieldValue("COMMENTS;;"), "");
    EXPECT_EQ(FieldValue("PERIOD;15"), "15");  // no second ";": to the end
    EXPECT_EQ(FieldValue("#SENSOR12;7;"), "7");
}

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(Cp1252, MapsTheWindowsLetters) {
    EXPECT_EQ(FromCp1252("\xE9\xB0\x80\x9C"), QString::fromUtf8("é°€œ"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Température 4°C €")), "Temp\xE9rature 4\xB0" "C \x80");
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Ω→😀")), "???");
}

TEST(WorkingDirectory, PathSettingElseCurrentDirectory) {
    const std::filesystem::path cwd = "/home/user/here";
    EXPECT_EQ(ResolveWorkingDirectory(std::nullopt, cwd), cwd);
    EXPECT_EQ(ResolveWorkingDirectory(std::string(), cwd), cwd);
    EXPECT_EQ(ResolveWorkingDirectory(std::string("/srv/kvo"), cwd), "/srv/kvo");
    EXPECT_EQ(SettingsFilePath("/srv/kvo"), "/srv/kvo/kvo.ini");
}

}  // namespace
}  // namespace kvo

#include <QSettings>
#include <cstdlib>

#include "common/machine_settings.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

TEST(MachineSettings, ReadsThePathOfTheSystemWideSettings) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "Brisel");
    test::WriteFile(dir / "Brisel" / "KVO.conf", "[Settings]\nPath=/srv/kvo data\n");
    // Qt reads the system-wide folders from XDG_CONFIG_DIRS on first use.
    ::setenv("XDG_CONFIG_DIRS", dir.Path().c_str(), 1);
    EXPECT_EQ(ReadMachinePathValue(), std::optional<std::string>("/srv/kvo data"));
    EXPECT_EQ(ResolveWorkingDirectory(ReadMachinePathValue(), "/home/u"), "/srv/kvo data");
}

}  // namespace
}  // namespace kvo
