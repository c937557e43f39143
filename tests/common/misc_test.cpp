#include <gtest/gtest.h>

#include "common/file_system.h"
#include "common/text_fields.h"
#include "common/working_directory.h"
#include "tests/support/temp_dir.h"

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

TEST(TextFields, QuotedLinesEscapeControlBytesAndStayShort) {
    EXPECT_EQ(kvo::QuotedLine("1\t2\r"), "1\\x092\\x0D");
    EXPECT_EQ(kvo::QuotedLine(std::string("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(kvo::QuotedLine("caf\xE9"), "caf\xE9");  // text bytes stay as they are
    const std::string quoted = kvo::QuotedLine(std::string(200, 'x'));
    EXPECT_EQ(quoted, std::string(80, 'x') + "...");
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

#include <fstream>
#include <sstream>
#include <vector>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/safe_file.h"

namespace kvo {
namespace {

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t FilesIn(const std::filesystem::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(SafeFileWriter, ReplacesOnlyOnCommitWhateverTheDurability) {
    for (const Durability d : {Durability::Synced, Durability::Atomic}) {
        test::TempDir dir;
        const auto target = dir / "f.txt";
        WriteFileSafely(target, "first", d);  // a new file
        EXPECT_EQ(Slurp(target), "first");
        {
            SafeFileWriter w(target, d);
            w.Write(std::string(100000, 'x'));  // never committed
        }
        EXPECT_EQ(Slurp(target), "first");
        SafeFileWriter w(target, d);
        w.Write("sec");
        w.WriteAt(3, "ond");
        w.Commit();
        EXPECT_EQ(Slurp(target), "second");
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << "a temporary file is left";
    }
}

TEST(SafeFileWriter, NeverReplacesAFolder) {
    for (const Durability d : {Durability::Synced, Durability::Atomic}) {
        test::TempDir dir;
        std::filesystem::create_directories(dir / "folder" / "inside");
        EXPECT_THROW(WriteFileSafely(dir / "folder", "x", d), IoError);
        EXPECT_TRUE(std::filesystem::is_directory(dir / "folder" / "inside"));
        EXPECT_EQ(FilesIn(dir.Path()), 1u);
    }
}

TEST(SafeFileWriter, CopyAtTakesAnyRangeOfAnotherFile) {
    test::TempDir dir;
    std::string source;
    for (int i = 0; i < 300000; ++i) source += static_cast<char>('a' + i % 26);
    WriteFileSafely(dir / "src", source);
    SafeFileWriter w(dir / "dst");
    w.WriteAt(0, "<");
    w.CopyAt(dir / "src", 5000, 200001, 1);  // not on a page boundary
    w.WriteAt(200002, ">");
    w.Commit();
    EXPECT_EQ(Slurp(dir / "dst"), "<" + source.substr(5000, 200001) + ">");
    SafeFileWriter bad(dir / "dst2");
    EXPECT_THROW(bad.CopyAt(dir / "missing", 0, 10, 0), IoError);
}

}  // namespace
}  // namespace kvo

namespace kvo {
namespace {

// Temporary files of ours that a killed process left more than a day ago go when a file is
// next written beside them; recent ones (another writer's, maybe) and other files stay.
TEST(SafeFileWriter, RemovesStaleTemporariesOfItsOwn) {
    test::TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // Ours: "<target>.kvo-tmp<digits>"; a user's file that merely looks like a temporary stays.
    for (const char* name :
         {"a.kvo.kvo-tmp123456", "b.xls.kvo-tmp7", "meas.tmp.kvo-tmp42", "c.kvo.kvo-tmp99",
          "notes.log.tmp1", "budget.xls.tmp2024", "d.kvo.kvo-tmpx1", "e.kvo-tmp1234567"}) {
        test::WriteFile(dir / name, "left over");
        if (std::string(name) != "c.kvo.kvo-tmp99")
            std::filesystem::last_write_time(dir / name, old);
    }
    WriteFileSafely(dir / "new.kvo", "data");
    for (const char* gone : {"a.kvo.kvo-tmp123456", "b.xls.kvo-tmp7", "meas.tmp.kvo-tmp42"}) {
        EXPECT_FALSE(std::filesystem::exists(dir / gone)) << gone;
    }
    for (const char* kept : {"c.kvo.kvo-tmp99", "notes.log.tmp1", "budget.xls.tmp2024",
                             "d.kvo.kvo-tmpx1", "e.kvo-tmp1234567", "new.kvo"}) {
        EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    }
}

// A temporary removed while it is still open (by a signal handler) is gone once its file is
// closed, which ending the process does: at once on POSIX, at the close on Windows, where a
// file opened without leave to delete it stayed.
TEST(FileSystem, ATemporaryRemovedWhileOpenIsGoneOnceClosed) {
    test::TempDir dir;
    // The handler gets the names as the writers registered them (path::string(), UTF-8).
    const auto path = dir.Path() / std::filesystem::path(u8"relevé Δ.kvo.kvo-tmp1-2");
    std::FILE* f = CreateNewFile(path);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(CreateNewFile(path), nullptr) << "an existing file was taken";
    EXPECT_EQ(errno, EEXIST);
    EXPECT_GE(std::fputs("being written", f), 0);
    RemoveFileNow(path.string().c_str());
    std::fclose(f);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What a signal handler removes: the temporary files being written, and only those.
TEST(SafeFileWriter, TemporariesBeingWrittenCanBeRemovedAtOnce) {
    test::TempDir dir;
    {
        SafeFileWriter a(dir / "a.kvo"), b(dir / "b.xls");
        a.Write("x");
        std::vector<std::filesystem::path> temporaries;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            if (e.path().string().find(".kvo-tmp") != std::string::npos)
                temporaries.push_back(e.path());
        }
        EXPECT_EQ(temporaries.size(), 2u);
        RemoveTemporaryFilesNow();  // gone at once, or when the process lets go (Windows)
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    SafeFileWriter c(dir / "c.kvo");
    c.Write("y");
    c.Commit();
    RemoveTemporaryFilesNow();  // nothing of c's is registered any more
    EXPECT_EQ(test::ReadFile(dir / "c.kvo"), "y");
}

}  // namespace
}  // namespace kvo
