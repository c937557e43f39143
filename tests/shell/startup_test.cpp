/*
 * Exercises two paths: ini text to settings to main window position, and page dimensions to print
 * positions and proposed file names. Tests that touch the disk create their own TempDir, so no ini
 * file or folder carries over from one test to another. Expected values are written out as
 * numbers, so a change in rounding or margins shows up here.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include "shell/print_layout.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(Startup, NoIniGives800x580CentredEnglish) {
    TempDir dir;
    const ShellSettings s = ShellSettings::Load(dir / "kvo.ini");
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 580);
    EXPECT_TRUE(s.English());
    EXPECT_EQ(s.defaultDirectory, "C:\\");
    // Both differences are odd, so the halves are inexact: (1025 - 580) / 2 = 222.5 must give 222.
    const WindowPlacement p = PlaceMainWindow(s, 1281, 1025);
    EXPECT_EQ(p.x, 240);  // (1281 - 800) / 2 rounded toward zero
    EXPECT_EQ(p.y, 222);
}

TEST(Startup, LanguageIsAnExactComparison) {
    TempDir dir;
    // The last entry has a trailing space, so trimming the value while loading would break this
    // test.
    for (const char* text : {"english", "ENGLISH", "Francais", "English "}) {
        WriteFile(dir / "kvo.ini", std::string("[LANGUAGE]\r\nLangue=") + text + "\r\n");
        EXPECT_FALSE(ShellSettings::Load(dir / "kvo.ini").English()) << text;
    }
    WriteFile(dir / "kvo.ini", "[LANGUAGE]\r\nLangue=English\r\n");
    EXPECT_TRUE(ShellSettings::Load(dir / "kvo.ini").English());
}

TEST(Startup, StoredPlacementAndScreenCheck) {
    TempDir dir;
    WriteFile(dir / "kvo.ini", "[SETTINGS]\r\nWidth=900\r\nHeigth=700\r\nX=0\r\nY=300\r\n");
    const WindowPlacement p = PlaceMainWindow(ShellSettings::Load(dir / "kvo.ini"), 1920, 1080);
    // A stored X of 0 counts as unset and is centred, (1920 - 900) / 2 = 510, while the nonzero Y
    // of 300 is kept.
    EXPECT_EQ(p.x, 510);
    EXPECT_EQ(p.y, 300);
    EXPECT_EQ(p.width, 900);
    EXPECT_EQ(p.height, 700);
    EXPECT_TRUE(ScreenLargeEnough(799, 599));
    EXPECT_FALSE(ScreenLargeEnough(798, 600));
    EXPECT_FALSE(ScreenLargeEnough(800, 598));
    SaveGeometry(dir / "kvo.ini", 10, 20, 1000, 640);
    // The raw text is searched because loading it back would not reveal a changed key spelling if
    // reader and writer changed together.
    EXPECT_NE(ReadFile(dir / "kvo.ini").find("Heigth=640\r\n"), std::string::npos);
    EXPECT_EQ(ShellSettings::Load(dir / "kvo.ini").x, 10);
}

// The printed page: a picture twice as wide as high on a page 1.4 times as wide as high fills
// 90 % of the width and is centred vertically; a taller picture is bound by the height.
TEST(PrintLayout, FitCentreAndTexts) {
    const PrintPlacement wide = PlaceOnPage(2000, 1000, 1400, 1000);
    EXPECT_EQ(wide.picture.width, 1260);
    EXPECT_EQ(wide.picture.height, 630);  // 700 x 90 %
    EXPECT_EQ(wide.picture.x, 70);
    EXPECT_EQ(wide.picture.y, 185);
    EXPECT_EQ(wide.titleY, 20);
    EXPECT_EQ(wide.captionX, 28);
    EXPECT_EQ(wide.captionY, 1000 - 60);
    // The height limits this one: 800 x 1000 fits at full size, 90 % leaves 720 x 900, and x is
    // (1400 - 720) / 2 = 340.
    const PrintPlacement tall = PlaceOnPage(800, 1000, 1400, 1000);
    EXPECT_EQ(tall.picture.height, 900);
    EXPECT_EQ(tall.picture.width, 720);
    EXPECT_EQ(tall.picture.x, 340);
    EXPECT_EQ(tall.picture.y, 50);
    // A picture without width must give an empty result, not a division by zero.
    EXPECT_EQ(PlaceOnPage(0, 10, 100, 100).picture.width, 0);
}

TEST(PrintLayout, ProposedNamesAndTheDialogsFolder) {
    const struct {
        std::string dialog, ext, expected;
    } cases[] = {
        {"results.kvo", ".bmp", "results_207.bmp"},
        {"/data/site/x.kvo", ".bmp", "/data/site/results_207.bmp"},
        {"C:\\mesures\\a.kvo", ".kvo", "C:\\mesures\\results_207.kvo"},
    };
    // Only the folder part of the dialog's name survives, with either slash as separator.
    for (const auto& c : cases) EXPECT_EQ(ProposedResultsName(c.dialog, "207", c.ext), c.expected);

    TempDir dir;
    EXPECT_EQ(DefaultFolder("C:\\", dir.Path()), dir.Path());
    EXPECT_EQ(DefaultFolder("", dir.Path()), dir.Path());
    EXPECT_EQ(DefaultFolder("relative", dir.Path()), dir.Path());
    std::filesystem::create_directory(dir / "mine");
    // The fallback "/" differs from the expected folder, so a pass proves that the first argument
    // was used.
    EXPECT_EQ(DefaultFolder((dir / "mine").string(), "/"), dir / "mine");
}

}  // namespace
}  // namespace kvo
