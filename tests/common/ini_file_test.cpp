#include "common/ini_file.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(IniDocument, ReadsWindowsProfileText) {
    const auto doc = IniDocument::Parse(
        "[Master]\r\n1=Sonde \xE9t\xE9 4\xB0"
        "C\r\n2=a,b\\c=d%PATH%\r\n"
        "  Key3  = spaced value \r\n\r\n[sensor1]\r\n1=x\r\n");
    EXPECT_EQ(doc.ReadString("Master", "1", "0"),
              "Sonde \xE9t\xE9 4\xB0"
              "C");
    // The value is everything after the first "=", byte for byte.
    EXPECT_EQ(doc.ReadString("Master", "2", "0"), "a,b\\c=d%PATH%");
    EXPECT_EQ(doc.ReadString("MASTER", "key3", "0"), " spaced value ");
    EXPECT_EQ(doc.ReadString("Sensor1", "1", "0"), "x");
    EXPECT_EQ(doc.ReadString("Sensor1", "2", "dflt"), "dflt");
    EXPECT_EQ(doc.ReadString("Sensor2", "1", "dflt"), "dflt");
    EXPECT_EQ(doc.ReadInteger("Master", "2", 42), 42);  // not an integer
}

TEST(IniDocument, AcceptsLfAndCrLineEnds) {
    for (const char* text : {"[A]\nk=1\nj=2\n", "[A]\rk=1\rj=2", "[A]\r\nk=1\r\nj=2\r\n"}) {
        const auto doc = IniDocument::Parse(text);
        EXPECT_EQ(doc.ReadInteger("A", "k", 0), 1) << text;
        EXPECT_EQ(doc.ReadInteger("A", "j", 0), 2) << text;
    }
}

TEST(IniDocument, FirstOfDuplicatesWins) {
    const auto doc = IniDocument::Parse("[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n");
    EXPECT_EQ(doc.ReadString("A", "k", ""), "1");
}

TEST(IniDocument, WritesInPlaceAndKeepsEverythingElse) {
    auto doc = IniDocument::Parse(
        "; hand-written note\r\n[Other]\r\nx=1\r\n\r\n[Master]\r\nONE=old\r\nkeep=me\r\n\r\n"
        "[Tail]\r\ny=2\r\n");
    doc.WriteString("master", "one", "new");  // existing entry: name keeps its spelling
    doc.WriteString("Master", "2", "added");  // new entry: end of its section, before the blank
    doc.WriteString("Fresh", "k", "v");       // new section at the end
    doc.WriteInteger("Tail", "y", -5);
    EXPECT_EQ(doc.Serialize(),
              "; hand-written note\r\n[Other]\r\nx=1\r\n\r\n[Master]\r\nONE=new\r\nkeep=me\r\n"
              "2=added\r\n\r\n[Tail]\r\ny=-5\r\n[Fresh]\r\nk=v\r\n");
}

TEST(IniDocument, SaveAndLoadRoundTripAndMissingFileGivesDefaults) {
    TempDir dir;
    EXPECT_EQ(IniDocument::Load(dir / "absent.ini").ReadString("A", "k", "d"), "d");
    IniFile ini(dir / "kvo.ini");
    ini.WriteString("SETTINGS", "Width", "800");
    ini.WriteInteger("SETTINGS", "Heigth", 580);
    EXPECT_EQ(ini.ReadInteger("settings", "width", 0), 800);
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "Heigth", 0), 580);
    EXPECT_EQ(ReadFile(dir / "kvo.ini"), "[SETTINGS]\r\nWidth=800\r\nHeigth=580\r\n");
}

TEST(IniDocument, FailedSaveLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    // A target that cannot be replaced (a folder of that name) fails at the last step, after
    // every byte was written: the folder and its content stay, no temporary file remains.
    std::filesystem::create_directory(dir / "kvo.ini");
    WriteFile(dir / "kvo.ini" / "inside", "x");
    EXPECT_THROW(IniDocument::Parse("[A]\r\nk=2\r\n").Save(dir / "kvo.ini"), IoError);
    EXPECT_EQ(ReadFile(dir / "kvo.ini" / "inside"), "x");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(IniDocument, SaveIntoMissingFolderThrowsNamingTheFile) {
    TempDir dir;
    const auto path = dir / "no-such-folder" / "kvo.ini";
    try {
        IniDocument::Parse("[A]\r\nk=1\r\n").Save(path);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
    }
    // Nothing left behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// A file saved as UTF-8 with a byte-order mark is read as UTF-8 and held as Windows-1252; a
// character with no place there is refused with its line. An update never rewrites a file
// that is no settings file.
TEST(IniDocument, Utf8WithAByteOrderMarkAndFilesThatAreNone) {
    test::TempDir dir;
    test::WriteFile(dir / "p.par",
                    "\xEF\xBB\xBF[Master]\r\n64=Cave \xC3\xA0 l'\xC3\xA9"
                    "cart \xE2\x82\xAC\r\n");
    EXPECT_EQ(IniDocument::Load(dir / "p.par").ReadString("Master", "64", ""),
              "Cave \xE0 l'\xE9"
              "cart \x80");
    test::WriteFile(dir / "q.par", "\xEF\xBB\xBF[Master]\r\n1=a\r\n64=\xE2\x9C\x93\r\n");
    try {
        IniDocument::Load(dir / "q.par");
        ADD_FAILURE() << "a check mark was taken";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    for (const std::string& content : {std::string("1\t2\t3\r\nEND\r\n"), std::string("a\0b", 3)}) {
        test::WriteFile(dir / "data.kvo", content);
        EXPECT_THROW(IniDocument::LoadForUpdate(dir / "data.kvo"), IoError);
        EXPECT_EQ(test::ReadFile(dir / "data.kvo"), content);
    }
    test::WriteFile(dir / "empty.ini", "");
    EXPECT_NO_THROW(IniDocument::LoadForUpdate(dir / "empty.ini"));
}

}  // namespace
}  // namespace kvo
