// What needs a POSIX system: processes started through the shell, folder permissions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/errors.h"
#include "common/file_system.h"
#include "common/ini_file.h"
#include "common/safe_file.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// A temporary file names its writer: one whose process no longer runs goes at the next write
// beside it, whatever its age (a killed read leaves up to a whole dump); a running writer's
// stays.
TEST(SafeFileWriter, RemovesTheTemporariesOfProcessesThatNoLongerRun) {
    test::TempDir dir;
    const std::string self = std::to_string(CurrentProcessId());
    // A process that has ended: the shell's child, waited for.
    FILE* p = ::popen("sh -c 'echo $$'", "r");
    char buf[32] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
    ::pclose(p);
    const std::string ended = std::to_string(std::atoi(buf));
    ASSERT_FALSE(ProcessRuns(static_cast<std::uint32_t>(std::atoi(buf))));
    test::WriteFile(dir / ("meas.tmp.kvo-tmp" + ended + "-123"), std::string(1000, 'x'));
    test::WriteFile(dir / ("a.kvo.kvo-tmp" + self + "-456"), "being written");
    test::WriteFile(dir / "b.kvo.kvo-tmp1-789", "init's: it runs");
    WriteFileSafely(dir / "new.kvo", "data");
    EXPECT_FALSE(std::filesystem::exists(dir / ("meas.tmp.kvo-tmp" + ended + "-123")));
    EXPECT_TRUE(std::filesystem::exists(dir / ("a.kvo.kvo-tmp" + self + "-456")));
    EXPECT_TRUE(std::filesystem::exists(dir / "b.kvo.kvo-tmp1-789"));
}

// A settings file in a folder the user may not write to: the write fails and the old file
// stays as it was.
TEST(IniDocument, AFolderWithoutWriteRightLeavesTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    test::TempDir dir;
    const auto path = dir / "settings.ini";
    test::WriteFile(path, "[A]\r\nk=1\r\n");
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    IniFile ini(path);
    EXPECT_THROW(ini.WriteString("A", "k", "2"), IoError);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(test::ReadFile(path), "[A]\r\nk=1\r\n");
}

}  // namespace
}  // namespace kvo
