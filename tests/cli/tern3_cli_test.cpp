// tern3-cli against its built-in simulated TERN3: read into data.txt, probe info, the HT
// calibration, and the exit codes of failures and bad arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/cli/cli_run.h"

namespace kvo::test {
namespace {

// Splits text at newlines and takes one carriage return off the end of each line, so that files
// with CRLF and output with LF compare alike. A final newline adds no empty entry: "a\r\nb\r\n"
// gives a and b.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(Tern3Cli, ReadWritesTheDumpAndTheDataFile) {
    TempDir dir;
    const CliRun r =
        RunTern3Cli("read --usb --sim --sim-records 40 --workdir " + Q(dir.Path()), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "data.txt").string() + "\t40 measurements\n");
    // Each measurement takes 64 bytes in the dump, so 40 of them make 2560.
    EXPECT_EQ(ReadFile(dir / "meas.tmp").size(), 40u * 64);
    const std::string data = ReadFile(dir / "data.txt");
    const auto lines = Lines(data);
    ASSERT_EQ(lines.size(), 41u);
    // Counted in the raw text, because Lines has dropped the carriage returns: one heading and 40
    // measurements make 41 line ends.
    EXPECT_EQ(std::count(data.begin(), data.end(), '\r'), 41);
    EXPECT_EQ(lines[0].substr(0, 15), "#Mes\tDate/Heure");
    EXPECT_EQ(lines[40].substr(0, 21), "40\t23/11/26 21:45:00\t");
    // Seven tabs divide a line into eight columns.
    EXPECT_EQ(std::count(lines[40].begin(), lines[40].end(), '\t'), 7);
}

TEST(Tern3Cli, ProbeInfo) {
    TempDir dir;
    const CliRun r = RunTern3Cli("probe info --usb --sim --workdir " + Q(dir.Path()), dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // Four summary lines are followed by the header fields 0 to 63, so field n stands at index n +
    // 4: field 1 at 5, field 63 at 67.
    ASSERT_EQ(lines.size(), 4u + 64u);
    EXPECT_EQ(lines[0], "Version: 1.2");
    EXPECT_EQ(lines[1], "Measurements: 96");
    EXPECT_EQ(lines[2], "Period: 900");
    EXPECT_EQ(lines[3], "Cycles: 1");
    EXPECT_EQ(lines[5], "1=T3-042");
    EXPECT_EQ(lines[67].substr(0, 3), "63=");
}

TEST(Tern3Cli, CalibrationPrintsEachStepAndSavesTheResults) {
    TempDir dir;
    const auto out = dir / "cal.txt";
    const CliRun r = RunTern3Cli(
        "calibrate --usb --sim --from 500 --to 1400 --step 200 --wait 120 "
        "--count 900 --out " +
            Q(out) + " --workdir " + Q(dir.Path()),
        dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 5u);
    // The sweep starts at 500 and adds 200 while it stays within 1400. The next step would be
    // 1500, so 1300 is the last and the upper limit itself is not measured.
    const int volts[] = {500, 700, 900, 1100, 1300};
    std::vector<long> counts;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto tab = lines[i].find('\t');
        ASSERT_NE(tab, std::string::npos) << lines[i];
        EXPECT_EQ(lines[i].substr(0, tab), std::to_string(volts[i]));
        counts.push_back(std::stol(lines[i].substr(tab + 1)));
    }
    // The first step lies too low for the simulated tube to count anything.
    EXPECT_EQ(counts[0], 0);
    // 900 s on the plateau at about 20 counts a second.
    EXPECT_NEAR(counts[3], 18000, 1500);
    // 1100 and 1300 V both lie on the plateau, where the rate hardly depends on the voltage; 8 %
    // of about 18000 leaves room for some 1440 counts of difference.
    EXPECT_NEAR(counts[4], counts[3], counts[3] * 0.08);
    const auto saved = Lines(ReadFile(out));
    ASSERT_EQ(saved.size(), 10u);
    // The results file is written in a single-byte encoding, where \xE0 is one letter, unlike the
    // UTF-8 messages on the console. It records the limit asked for, 1400 V, and not the last step
    // reached.
    EXPECT_EQ(saved[1], "Variation de 500 V \xE0 1400 V par pas de 200 V");
    // 900 s are shown as 15 minutes. The literal is split because the e that follows would
    // otherwise be read as one more hexadecimal digit of the escape.
    EXPECT_EQ(saved[2],
              "Dur\xE9"
              "e de comptage : 15 mn");
    EXPECT_EQ(saved[4], "HT (V)\tComptage");
    // After five lines of heading the file repeats exactly what was printed, so the two outputs
    // cannot drift apart.
    EXPECT_EQ(std::vector<std::string>(saved.begin() + 5, saved.end()), lines);
}

TEST(Tern3Cli, ParametersOutAndBackAndInitialisation) {
    TempDir dir;
    const std::string wd = " --workdir " + Q(dir.Path());
    const auto ini = dir / "tern3.ini";
    // The file already has a section of its own. Reading the parameters into it must keep that
    // section and add the header behind it, which the search for Langue followed by [Header]
    // confirms.
    WriteFile(ini, "[Config]\r\nLangue=English\r\n");
    CliRun r = RunTern3Cli("probe params read --usb --sim --out " + Q(ini) + wd, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Version: 1.2\nMeasurements: 96\n");
    std::string text = ReadFile(ini);
    EXPECT_NE(text.find("Langue=English\r\n[Header]\r\n1=3\r\n2=T3-042\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nPeriod=900\r\nCycles=1\r\n"), std::string::npos);

    // A ";" becomes "," as the window stores it; here that makes the settling time no whole
    // number: refused with the field named, before anything reaches the probe.
    const auto field22 = text.find("\r\n22=");
    ASSERT_NE(field22, std::string::npos);
    // The search starts two characters after field22 to skip the line end in front of 22=, so it
    // finds the end of that field's own line and the text is added to its value.
    text.insert(text.find("\r\n", field22 + 2), ";5");
    WriteFile(ini, text);
    r = RunTern3Cli("probe init --usb --sim --yes " + Q(ini) + wd, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Temps de stabilisation (s) (22): '"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(",5' is not a whole number"), std::string::npos) << r.err;
    // "Effacement" begins the first progress message once the probe is being erased, so its
    // absence shows that the refusal came earlier.
    EXPECT_EQ(r.err.find("Effacement"), std::string::npos) << r.err;

    // Takes the two added characters out again; with the file back to what was read, the same
    // command must now succeed.
    WriteFile(ini, ReadFile(ini).replace(ReadFile(ini).find(";5"), 2, ""));
    r = RunTern3Cli("probe init --usb --sim --yes " + Q(ini) + wd, dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The result goes to stdout and the progress messages to stderr.
    EXPECT_EQ(r.out, "Initialisation r\xC3\xA9ussie\n");
    EXPECT_NE(r.err.find("Effacement de la m\xC3\xA9moire..."), std::string::npos) << r.err;

    r = RunTern3Cli("probe params write --usb --sim " + Q(ini) + wd, dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The full comparison shows that writing parameters erases and sends the parameters only; the
    // erasing of the memory that init reports must not appear.
    EXPECT_EQ(r.err, "Effacement des param\xC3\xA8tres...\nEnvoi des param\xC3\xA8tres...\n");

    // Without --yes nothing happens; a missing file is a failure.
    r = RunTern3Cli("probe init --usb --sim " + Q(ini) + wd, dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--yes"), std::string::npos);
    r = RunTern3Cli("probe params write --usb --sim " + Q(dir / "none.ini") + wd, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("none.ini"), std::string::npos);
}

// A file the user gives is checked whole before anything reaches the probe: no [Header] (an
// empty file, random bytes, a data file) or a value outside the window's ranges is refused,
// exit 1, with the file and the field named, and nothing is sent.
TEST(Tern3Cli, ParameterFilesThatAreRefused) {
    TempDir dir;
    const std::string wd = " --workdir " + Q(dir.Path());
    const auto good = dir / "good.par";
    // The starting point is a file the tool wrote itself, so each altered copy below has one fault
    // and no other.
    ASSERT_EQ(RunTern3Cli("probe params read --usb --sim --out " + Q(good) + wd, dir).exitCode, 0);
    const std::string text = ReadFile(good);
    // Returns a copy of the good file with the value of one entry replaced. The line end in front
    // of the name keeps 8 from matching inside 18, and the 3 counts that line end and the equals
    // sign: for Cycles the value starts 9 characters after at. The entry must exist in the file.
    const auto with = [&](const std::string& entry, const std::string& value) {
        const auto at = text.find("\r\n" + entry + "=");
        const auto end = text.find("\r\n", at + 2);
        return text.substr(0, at + 3 + entry.size()) + value + text.substr(end);
    };
    std::string noise;
    // The multiplier is odd, so the bytes run through all 256 values, zero and line ends among
    // them, and are the same on every run.
    for (int i = 0; i < 500; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    struct Case {
        const char* name;
        std::string content, message;
    };
    // The first three have no header at all; the others change one entry. 0 cycles and a period of
    // 100000 lie just outside the limits their messages state.
    const Case cases[] = {
        {"empty", "", "has no [Header] section"},
        {"noise", noise, "has no [Header] section"},
        {"data", "#Mes\tDate/Heure\r\n1\t23/11/26 21:45:00\r\n", "has no [Header] section"},
        {"cycles0", with("Cycles", "0"), "Nombre de cycles (Cycles): '0' is outside 1 to 99"},
        {"period", with("Period", "100000"),
         "Dur\xC3\xA9"
         "e de comptage (s) (Period): '100000' is outside 1 to 99999"},
        {"nominal", with("18", "5000"), "HT Nominale (V) (18): '5000' is outside"},
        {"interval", with("7", "x"), "Intervalle (ans) (7): 'x' is not a whole number"},
        {"month", with("5", "13/2025"), "'13/2025' is not a month mm/yyyy"},
    };
    for (const Case& c : cases) {
        const auto file = dir / (std::string(c.name) + ".par");
        WriteFile(file, c.content);
        // Both commands that send a file to the probe must make the same checks, so every file is
        // tried with each.
        for (const std::string command :
             {"probe init --usb --sim --yes ", "probe params write --usb --sim "}) {
            const CliRun r = RunTern3Cli(command + Q(file) + wd, dir);
            EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
            EXPECT_EQ(r.err.find("Effacement"), std::string::npos) << c.name << ": " << r.err;
        }
    }
}

// The conversion alone, and a replayed probe that gives back the dump it was given.
TEST(Tern3Cli, ConvertAndReplay) {
    TempDir dir;
    const std::string wd = " --workdir " + Q(dir.Path());
    ASSERT_EQ(RunTern3Cli("read --usb --sim --sim-records 12" + wd, dir).exitCode, 0);
    ASSERT_EQ(
        RunTern3Cli("probe params read --usb --sim --out " + Q(dir / "h.ini") + wd, dir).exitCode,
        0);
    const std::string dump = ReadFile(dir / "meas.tmp");
    const std::string data = ReadFile(dir / "data.txt");

    // A dump with 10 bytes of a cut record: the 12 records, a warning, the comma asked for.
    WriteFile(dir / "cut.tmp", dump + std::string(10, '\x01'));
    CliRun r = RunTern3Cli("convert --dump " + Q(dir / "cut.tmp") + " --out " + Q(dir / "c.txt") +
                               " --decimal-separator ,",
                           dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, (dir / "c.txt").string() + "\t12 measurements\n");
    EXPECT_NE(r.err.find("10 bytes"), std::string::npos) << r.err;
    std::string expected = data;
    // Builds the expected text from the earlier data file: in a column that starts with 12. the
    // point is the fourth character, at + 3. Once it is a comma the search no longer matches there
    // and moves on.
    for (std::size_t at = 0; (at = expected.find("\t12.", at)) != std::string::npos;)
        expected[at + 3] = ',';
    EXPECT_EQ(ReadFile(dir / "c.txt"), expected);

    // The replayed probe holds the header and the dump: the read gives the same files.
    TempDir other;
    r = RunTern3Cli("read --usb --sim-header " + Q(dir / "h.ini") + " --sim-dump " +
                        Q(dir / "meas.tmp") + " --workdir " + Q(other.Path()),
                    other);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(other / "meas.tmp"), dump);
    EXPECT_EQ(ReadFile(other / "data.txt"), data);
    r = RunTern3Cli("probe info --usb --sim-header " + Q(dir / "h.ini") + " --sim-dump " +
                        Q(dir / "meas.tmp") + wd,
                    dir);
    // The count is that of the replayed dump, 12, and not the 96 of the built-in simulation.
    EXPECT_NE(r.out.find("Measurements: 12\nPeriod: 900\nCycles: 1\n"), std::string::npos);

    // The window's words for a sweep: --min, --max, --minutes.
    r = RunTern3Cli(
        "calibrate --usb --sim --min 900 --max 1300 --step 200 --wait 0 --minutes 2" + wd, dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // 900, 1100 and 1300: an upper limit that falls on a step is measured too.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 5), "1300\t");
    // Two minutes are 120 s, so about 2400 counts; substr(5) skips "1300" and its tab.
    EXPECT_NEAR(std::stol(lines[2].substr(5)), 2400, 300);  // 120 s at about 20 a second
}

TEST(Tern3Cli, FailuresAndUsageErrors) {
    TempDir dir;
    const std::string wd = " --workdir " + Q(dir.Path());
    // Code 1 goes with a probe without data, a folder or a file that is missing; code 2 with
    // arguments that are wrong by themselves. Several rows with code 2 name files that do not
    // exist, such as x.ini, so the arguments must be judged before any file is opened.
    const struct {
        std::string args;
        int exitCode;
        const char* message;
    } cases[] = {
        {"read --usb --sim --sim-records 0" + wd, 1, "La m\xC3\xA9moire est vide !"},
        {"read --usb --sim --workdir " + Q(dir / "missing"), 1, "does not exist"},
        {"read --sim" + wd, 2, "--usb"},
        {"read --usb --sim-records 5" + wd, 2, "--sim-records goes with --sim"},
        {"read --usb --sim --sim-records many" + wd, 2, "--sim-records"},
        {"read --usb --sim --bogus" + wd, 2, "--bogus"},
        {"probe --usb --sim" + wd, 2, "probe info"},
        {"calibrate --usb --sim --from 1000 --to 1000 --count 60" + wd, 2, "below the highest"},
        {"calibrate --usb --sim --step 5 --count 60" + wd, 2, "--step"},
        {"calibrate --usb --sim --from abc --count 60" + wd, 2, "--from"},
        {"calibrate --usb --sim --wait 10" + wd, 2, "--count is required"},
        {"calibrate --usb --sim --minutes 241" + wd, 2, "--minutes"},
        {"calibrate --usb --sim --minutes 2 --count 60" + wd, 2, "once"},
        {"read --usb --sim-header " + Q(dir / "none.ini") + " --sim-dump x" + wd, 1, "none.ini"},
        {"read --usb --sim-header x.ini" + wd, 2, "--sim-dump"},
        {"convert --dump " + Q(dir / "none.tmp") + " --out x.txt", 1, "none.tmp"},
        {"convert --dump a --out b --decimal-separator 7", 2, "--decimal-separator"},
        {"convert --out b", 2, "--dump"},
        {"frobnicate", 2, "unknown command"},
    };
    for (const auto& c : cases) {
        const CliRun r = RunTern3Cli(c.args, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        // Failures and usage errors speak on stderr alone, so a script reading stdout never takes
        // an error for a result.
        EXPECT_EQ(r.out, "") << c.args;
    }
    // Several of the failing reads used this folder, the empty memory among them; none may leave a
    // data file.
    EXPECT_FALSE(std::filesystem::exists(dir / "data.txt"));
}

}  // namespace
}  // namespace kvo::test
