// The helpers that need QtCore: the Windows code page and the machine-wide settings.
#include <gtest/gtest.h>

#include <QSettings>
#include <cstdlib>

#include "common/cp1252.h"
#include "common/machine_settings.h"
#include "common/qt_paths.h"
#include "common/working_directory.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(Cp1252, MapsTheWindowsLetters) {
    EXPECT_EQ(FromCp1252("\xE9\xB0\x80\x9C"), QString::fromUtf8("é°€œ"));
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Température 4°C €")),
              "Temp\xE9rature 4\xB0"
              "C \x80");
    EXPECT_EQ(ToCp1252(QString::fromUtf8("Ω→😀")), "???");
}

// A path typed or picked in a window is the file it names, whatever its letters, and back.
TEST(QtPaths, NamesWithAnyLettersGoBothWaysWhole) {
    for (const char8_t* name :
         {u8"/srv/kvo/meas.kvo", u8"Données Δ/relevé ñ.kvo", u8"日本/データ.kvo"}) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(name));
        EXPECT_EQ(PathFromQString(text), std::filesystem::path(name)) << text.toStdString();
        EXPECT_EQ(QStringFromPath(std::filesystem::path(name)), text);
    }
}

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
