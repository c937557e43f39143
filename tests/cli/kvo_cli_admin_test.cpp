// Runs the real kvo-cli binary for the maintenance tasks: dated passwords, changing the
// passwords, the automatic access. The user settings go to a folder of each test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::CliRun;
using test::Q;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class KvoCliAdmin : public ::testing::Test {
  protected:
    // Programs started by a test inherit its environment, so setting the variable here is enough
    // to redirect kvo-cli's settings to this test's folder.
    void SetUp() override {
        std::filesystem::create_directory(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // kvo-cli `args` with `input` as its standard input.
    CliRun Run(const std::string& args, const std::string& input) {
        // The redirection is part of the argument string and is applied by the shell. Each call
        // overwrites stdin.txt, so no typed line is left over for the next run.
        WriteFile(dir / "stdin.txt", input);
        return test::RunCli(args + " <" + Q(dir / "stdin.txt"), dir);
    }

    // Must stay above config, whose initializer uses it: members are initialized in the order they
    // are declared.
    TempDir dir;
    std::filesystem::path config = dir / "config";
};

TEST_F(KvoCliAdmin, EncodeAndDecodeRoundTrip) {
    const CliRun e = Run("admin encode 14/12/2026", "rulemo40718\n");
    ASSERT_EQ(e.exitCode, 0) << e.err;
    ASSERT_EQ(e.out.size(), 8u) << e.out;  // seven digits and the line end
    // The same password ended by CR LF is accepted too: the line end is not part of it.
    const CliRun d = Run("admin decode " + e.out.substr(0, 7), "rulemo40718\r\n");
    EXPECT_EQ(d.exitCode, 0) << d.err;
    EXPECT_EQ(d.out, "14/12/2026\n");

    // Counting 31/12/1899 as day 1, 13/10/2173 is day 99999, the last number of five digits. The
    // day after it must fail with nothing on standard output.
    const CliRun last = Run("admin encode 13/10/2173", "rulemo40718\n");
    EXPECT_EQ(last.exitCode, 0) << last.err;
    const CliRun past = Run("admin encode 14/10/2173", "rulemo40718\n");
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_EQ(past.out, "");
    EXPECT_EQ(past.err, "A dated password carries the dates from 31/12/1899 to 13/10/2173 only\n");
    // Day 0 is no date: the code of all zeros is no password.
    const CliRun zero = Run("admin decode 0000000", "rulemo40718\n");
    EXPECT_EQ(zero.exitCode, 1);
    EXPECT_EQ(zero.err, "Wrong Password !\n");

    std::string notOne = e.out.substr(0, 7);
    // Alters the first digit alone and keeps it a digit: '3' becomes '4' and '9' wraps to '0'. The
    // refusal is then due to the code's value, not to its length or form.
    notOne[0] = notOne[0] == '9' ? '0' : static_cast<char>(notOne[0] + 1);
    const CliRun wrong = Run("admin decode " + notOne, "rulemo40718\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err, "Wrong Password !\n");
}

// Only the administrator password opens the tasks; bad arguments are refused before it is
// asked for.
TEST_F(KvoCliAdmin, WrongAdministratorPasswordAndUsage) {
    // The comparison is exact: a missing last character, another word, an empty line and the right
    // letters in the wrong case all fail alike.
    for (const std::string typed : {"rulemo4071", "pivoxu63", "", "RULEMO40718"}) {
        const CliRun r = Run("admin encode 14/12/2026", typed + "\n");
        EXPECT_EQ(r.exitCode, 1) << typed;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Wrong Password !\n") << typed;
    }
    EXPECT_EQ(Run("admin access auto", "").exitCode, 1);  // nothing on standard input
    // A refused task leaves no trace: not even the settings folder is created.
    EXPECT_FALSE(std::filesystem::exists(config / "Brisel"));
    // The right password is supplied each time, so exit code 2 comes from the arguments alone.
    // 31/02/2026 has the form of a date but is not in the calendar.
    for (const std::string args :
         {"admin", "admin encode", "admin encode 31/02/2026", "admin decode 1 2",
          "admin set-password root", "admin access yes", "admin reset"}) {
        const CliRun r = Run(args, "rulemo40718\n");
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.err;
    }
}

TEST_F(KvoCliAdmin, SetPasswordKeepsOnlyASaltedHash) {
    // Standard input carries the current password, then the new one twice. From here on only the
    // new one opens the tasks, including the change of the operator's password below.
    CliRun r = Run("admin set-password admin", "rulemo40718\nTrappe-9\nTrappe-9\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Run("admin encode 01/01/2030", "Trappe-9\n").exitCode, 0);
    r = Run("admin encode 01/01/2030", "rulemo40718\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Wrong Password !\n");

    r = Run("admin set-password operator", "Trappe-9\nsoupirail\nsoupirail\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Searches every file under the settings folder, so a password in clear text would be found
    // wherever it was written. The count of one also proves that the loop ran and that both hashes
    // share a file.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(config)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::string content = ReadFile(entry.path());
        EXPECT_EQ(content.find("Trappe-9"), std::string::npos) << entry.path();
        EXPECT_EQ(content.find("soupirail"), std::string::npos) << entry.path();
        EXPECT_NE(content.find("pbkdf2-sha256$"), std::string::npos) << entry.path();
    }
    EXPECT_EQ(files, 1);

    // Refused: nothing changes.
    const struct {
        // Each input opens with the valid administrator password, so the refusal concerns the new
        // one: two that differ, lengths 0 and 17 on either side of the 1 to 16 allowed, and one
        // given once.
        std::string input, message;
    } refused[] = {
        {"Trappe-9\nabc\nabd\n", "The two new passwords differ\n"},
        {"Trappe-9\n\n\n", "A password has 1 to 16 characters\n"},
        {"Trappe-9\n" + std::string(17, 'a') + "\n" + std::string(17, 'a') + "\n",
         "A password has 1 to 16 characters\n"},
        {"Trappe-9\nabc\n", "The new password is to be given twice\n"},
    };
    for (const auto& c : refused) {
        r = Run("admin set-password admin", c.input);
        EXPECT_EQ(r.exitCode, 1) << c.input;
        EXPECT_EQ(r.err, c.message) << c.input;
    }
    // Trappe-9 still opens a task, so none of the four refusals replaced it.
    EXPECT_EQ(Run("admin access manual", "Trappe-9\n").exitCode, 0);
}

TEST_F(KvoCliAdmin, AccessWritesTheUsersChoice) {
    ASSERT_EQ(Run("admin access auto", "rulemo40718\n").exitCode, 0);
    // The stored words are Auto and Manuel, while the argument for the second is "manual". The
    // second run must replace the first choice in the same file.
    EXPECT_NE(ReadFile(config / "Brisel" / "KVO.conf").find("Access=Auto"), std::string::npos);
    ASSERT_EQ(Run("admin access manual", "rulemo40718\n").exitCode, 0);
    EXPECT_NE(ReadFile(config / "Brisel" / "KVO.conf").find("Access=Manuel"), std::string::npos);
}

}  // namespace
}  // namespace kvo
