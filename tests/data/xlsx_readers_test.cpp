// The Excel workbook read back by the programs users open it with, run on this machine: a
// spreadsheet reader (openpyxl): sheet names, the heading row, the rows on as many sheets as they
// need, timestamps as dates, every value the store's double; LibreOffice Calc; the zip
// container's own checks (unzip, Python's zipfile); the CSV through Python's csv module.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/date_time.h"
#include "common/errors.h"
#include "data/conversion_export.h"
#include "data/formulas.h"
#include "data/xlsx_export.h"
#include "data/zip_writer.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

// A store of two sensors and `m` measurements every 15 minutes from 01/03/2026 00:00, with
// values that do not print short.
struct Sample {
    MeasurementStore store;
    ParameterBlock block;
    explicit Sample(std::size_t m, int sensors = 2) {
        store.Configure(sensors);
        store.SetLengthForFill(m);
        const std::int64_t start = ToSeconds(DateTime{2026, 3, 1, 0, 0, 0});
        std::int64_t* t = store.MutableTimestamps();
        for (std::size_t k = 0; k < m; ++k) t[k] = start + static_cast<std::int64_t>(k) * 900;
        for (int c = 1; c <= kChannelCount; ++c) {
            for (int s = 1; s <= sensors; ++s) {
                double* v = store.MutableValues(c, s);
                if (!v) continue;
                for (std::size_t k = 0; k < m; ++k)
                    v[k] = 0.1 * c + 0.2 * static_cast<double>(k) +
                           (s == 2 ? 1e-7 : -3.5e20 * (k == 1));
            }
        }
        store.SetCount(m);
        block.SetField(0, master_field::kNSlaves, std::to_string(sensors));
        block.SetField(0, master_field::kProbeNumber, "207 <caf\xE9 & co>");
    }
};

// Debian's Python, where python3-openpyxl installs (another python3 may come first on PATH).
const char* const kPython = "/usr/bin/python3";

bool HaveOpenpyxl() {
    return std::system((std::string(kPython) + " -c 'import openpyxl' >/dev/null 2>&1").c_str()) ==
           0;
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

// The values left on a row read back by another program: measurement k of each column.
void ExpectRowValues(std::istream& row, const MeasurementStore& store,
                     const std::vector<CalculatedColumn>& columns, std::size_t k,
                     const std::string& line) {
    for (const CalculatedColumn& c : columns) {
        double v = 0;
        ASSERT_TRUE(row >> v) << line;
        EXPECT_EQ(v, store.Values(c.channel, c.slot == 0 ? 1 : c.slot)[k]) << line;
    }
}

TEST(Workbook, ReadBackBySpreadsheetReader) {
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    test::TempDir dir;
    Sample s(12);
    const auto file = dir / "site.xlsx";
    std::vector<int> progress;
    // Five rows a sheet: 12 measurements on "Measurements", "(2)" and "(3)".
    ExportWorkbook(
        file, s.store, s.block, {}, DefaultChannelNames(), [&](int p) { progress.push_back(p); },
        5);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);

    // The reader prints what it finds, one fact a line.
    const std::string script = dir.Path().string() + "/read.py";
    std::ofstream(script) << R"(import sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
print("sheets", "|".join(wb.sheetnames))
h = wb["Header"]
rows = list(h.iter_rows(values_only=True))
print("header", len(rows), rows[0][0], "|", rows[0][1])
for name in wb.sheetnames[1:]:
    ws = wb[name]
    rows = list(ws.iter_rows(values_only=True))
    print("sheet", name, len(rows), "|".join(str(x) for x in rows[0][:3]), len(rows[0]))
    for r in rows[1:]:
        print("row", r[0], r[1].strftime("%d/%m/%Y %H:%M:%S") if isinstance(r[1], datetime.datetime) else type(r[1]).__name__,
              " ".join(repr(float(x)) for x in r[2:]))
ws = openpyxl.load_workbook(sys.argv[1])["Measurements"]
print("frozen", ws.freeze_panes, "format", ws["B2"].number_format)
)";
    const std::string out =
        Output(std::string(kPython) + " '" + script + "' '" + file.string() + "' 2>&1");
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 2u) << out;
    EXPECT_EQ(lines[0], "sheets Header|Measurements|Measurements (2)|Measurements (3)");
    EXPECT_EQ(lines[1], "header 192 Probe Number | 207 <caf\xC3\xA9 & co>") << out;

    const auto columns = CalculatedColumns(2);
    std::size_t k = 0;
    int sheet = 0;
    for (const std::string& line : lines) {
        if (line.rfind("sheet ", 0) == 0) {
            ++sheet;
            const std::size_t rows = sheet < 3 ? 6 : 3;  // the heading and 5, 5, 2 rows
            EXPECT_NE(
                line.find(" " + std::to_string(rows) + " #Meas|Date/Hour|Radon (Pulses/h) #1 " +
                          std::to_string(columns.size() + 2)),
                std::string::npos)
                << line;
        }
        if (line.rfind("row ", 0) != 0) continue;
        std::istringstream r(line.substr(4));
        std::size_t index = 0;
        std::string date, time;
        r >> index >> date >> time;
        EXPECT_EQ(index, k);
        EXPECT_EQ(date + " " + time, FormatDateTime(FromSeconds(s.store.Timestamp(k)),
                                                    DateTimeFormat::DateTimeSeconds));
        ASSERT_NO_FATAL_FAILURE(ExpectRowValues(r, s.store, columns, k, line));
        ++k;
    }
    EXPECT_EQ(k, 12u);
    EXPECT_EQ(lines.back(), "frozen A2 format dd/mm/yyyy hh:mm");
}

// Header texts with control characters come back as they were (escaped as the format allows,
// not dropped), an "_x0041_" of the text itself too; a value longer than a cell holds is cut
// at 32,767 characters with a warning.
TEST(Workbook, ControlCharactersAndLongTextsInTheHeader) {
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    test::TempDir dir;
    Sample s(2);
    s.block.SetField(0, master_field::kProbeNumber,
                     "a\x01"
                     "b\rc_x0041_d");
    s.block.SetField(0, master_field::kComments, std::string(40000, 'y'));
    const auto file = dir / "ctl.xlsx";
    std::vector<std::string> warnings;
    ExportWorkbook(file, s.store, s.block, {}, DefaultChannelNames(), {}, kWorkbookSheetRows,
                   [&](const std::string& w) { warnings.push_back(w); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("COMMENTS"), std::string::npos) << warnings[0];
    const std::string script = dir.Path().string() + "/read.py";
    // openpyxl leaves inline strings escaped; its unescape is the format's rule.
    std::ofstream(script) << R"(import sys, openpyxl
from openpyxl.utils.escape import unescape
rows = list(openpyxl.load_workbook(sys.argv[1], read_only=True)["Header"].iter_rows(values_only=True))
print(repr(unescape(rows[0][1])))
print(len(rows[63][1]))
)";
    const std::string out =
        Output(std::string(kPython) + " '" + script + "' '" + file.string() + "' 2>&1");
    EXPECT_EQ(out, "'a\\x01b\\rc_x0041_d'\n32767\n");
}

TEST(Workbook, ContainerChecksAndOnlyAWholeFileReplacesTheOldOne) {
    test::TempDir dir;
    Sample s(3000);
    const auto file = dir / "site.xlsx";
    ExportWorkbook(file, s.store, s.block);
    // Every entry's CRC and size as the archive's own reader checks them.
    if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("unzip -tq '" + file.string() + "' >/dev/null").c_str()), 0);
    } else if (std::system("command -v python3 >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("python3 -c \"import zipfile,sys; sys.exit(zipfile.ZipFile('" +
                               file.string() + "').testzip() is not None)\"")
                                  .c_str()),
                  0);
    }
    // Every value fits in 32 bits: plain entries, no Zip64 field or end record anywhere (the
    // reader of LibreOffice 7.4 refuses an archive that has them without need).
    const std::string bytes = test::ReadFile(file);
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("PK\x06\x07", 4)), std::string::npos);
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4)) {
        EXPECT_EQ(bytes[at + 6], 20) << at;  // version made by: 2.0
        EXPECT_EQ(bytes[at + 30], 0) << at;  // no extra field
        EXPECT_EQ(bytes[at + 31], 0) << at;
    }
    // A folder that cannot take the file: an error, nothing left behind.
    EXPECT_THROW(ExportWorkbook(dir / "missing" / "x.xlsx", s.store, s.block), IoError);
}

// LibreOffice Calc, the program users open the workbook with on Debian, reads every value and
// every timestamp back as the store holds them: a 1,000-measurement file of five sensors, and
// one of 70,000 (past the 65,536 rows of the old formats).
TEST(Workbook, LibreOfficeReadsEveryValueBack) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
    for (const std::size_t m : {std::size_t{1000}, std::size_t{70000}}) {
        test::TempDir dir;
        Sample s(m, 5);
        const auto file = dir / "site.xlsx";
        ExportWorkbook(file, s.store, s.block);
        // A profile of its own, so that tests can run side by side; cell values, not as shown.
        const std::string cmd =
            "cd '" + dir.Path().string() +
            "' && timeout 600 soffice -env:UserInstallation=file://" + dir.Path().string() +
            "/profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,UTF8,1,,0,"
            "false,true,false,false,false,-1' --outdir out site.xlsx >lo.log 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << test::ReadFile(dir / "lo.log");
        std::ifstream in(dir / "out" / "site-Measurements.csv");
        ASSERT_TRUE(in) << test::ReadFile(dir / "lo.log");
        const auto columns = CalculatedColumns(5);
        std::string line;
        std::getline(in, line);  // the heading
        std::size_t k = 0, mismatches = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::istringstream row(line);
            for (std::string cell; std::getline(row, cell, ',');) f.push_back(cell);
            ASSERT_EQ(f.size(), columns.size() + 2) << line;
            EXPECT_EQ(f[0], std::to_string(k));
            // The date as LibreOffice writes it: MM/DD/YYYY HH:MM:SS.
            int mo = 0, d = 0, y = 0, h = 0, mi = 0, sec = 0;
            ASSERT_EQ(std::sscanf(f[1].c_str(), "%d/%d/%d %d:%d:%d", &mo, &d, &y, &h, &mi, &sec), 6)
                << f[1];
            EXPECT_EQ(ToSeconds(DateTime{y, mo, d, h, mi, sec}), s.store.Timestamp(k)) << f[1];
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const auto& col = columns[c];
                const double want = s.store.Values(col.channel, col.slot == 0 ? 1 : col.slot)[k];
                const double got = std::strtod(f[c + 2].c_str(), nullptr);
                // Calc writes 15 significant digits.
                if (std::fabs(got - want) > 1e-13 * std::max(1.0, std::fabs(want))) ++mismatches;
            }
            ++k;
        }
        EXPECT_EQ(k, m);
        EXPECT_EQ(mismatches, 0u);
    }
}

// The tidy CSV read by Python's csv module: one heading row, every value the same double as
// the store's, ISO 8601 times; a heading with a comma is quoted as RFC 4180 says.
TEST(Csv, ReadBackByPythonsCsvModule) {
    test::TempDir dir;
    Sample s(500, 3);
    auto names = DefaultChannelNames();
    names[0] = "Radon, raw";  // a comma in a name
    ExportCsv(dir / "site.csv", s.store, s.block, names);
    const std::string script = dir.Path().string() + "/read.py";
    std::ofstream(script) << R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))
print(len(rows), len(rows[0]), rows[0][0], rows[0][1], rows[0][2])
for r in rows[1:]:
    print(r[0], r[1], " ".join(repr(float(x)) for x in r[2:]))
)";
    const std::string out =
        Output("python3 '" + script + "' '" + (dir / "site.csv").string() + "' 2>&1");
    std::istringstream in(out);
    std::string line;
    std::getline(in, line);
    const auto columns = CalculatedColumns(3, names);
    EXPECT_EQ(line, "501 " + std::to_string(columns.size() + 2) + " measurement time " +
                        columns[0].heading)
        << out;
    std::size_t k = 0;
    while (std::getline(in, line)) {
        std::istringstream r(line);
        std::size_t index = 0;
        std::string time;
        r >> index >> time;
        EXPECT_EQ(index, k);
        const DateTime dt = FromSeconds(s.store.Timestamp(k));
        char iso[32];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d", dt.year, dt.month, dt.day,
                      dt.hour, dt.minute, dt.second);
        EXPECT_EQ(time, iso);
        ASSERT_NO_FATAL_FAILURE(ExpectRowValues(r, s.store, columns, k, line));
        ++k;
    }
    EXPECT_EQ(k, 500u);
}

// A streamed entry announced as possibly larger than 4 GiB gets its local Zip64 field; the
// archive still reads back whole.
TEST(Workbook, ZipEntriesTakeZip64OnlyWhenTheirBoundNeedsIt) {
    test::TempDir dir;
    for (const std::uint64_t bound : {std::uint64_t{100}, std::uint64_t{5} << 30}) {
        const auto file = dir / ("z" + std::to_string(bound) + ".zip");
        SafeFileWriter out(file);
        ZipWriter zip(out);
        zip.AddEntry("a.txt", "hello");
        zip.BeginEntry("b.txt", bound);
        zip.AddPiece(Deflate("streamed ", false));
        zip.AddPiece(Deflate("text", true));
        zip.EndEntry();
        zip.Finish();
        out.Commit();
        const std::string bytes = test::ReadFile(file);
        // The name's first place is its local header, 30 bytes after the header's start.
        const auto name = bytes.find("b.txt");
        ASSERT_NE(name, std::string::npos);
        ASSERT_EQ(bytes.substr(name - 30, 4), std::string("PK\x03\x04"));
        EXPECT_EQ(static_cast<unsigned char>(bytes[name - 2]), bound > 100 ? 20 : 0);
        const std::string check = "python3 -c \"import zipfile,sys; z=zipfile.ZipFile('" +
                                  file.string() +
                                  "'); sys.exit(z.read('b.txt') != b'streamed text' or "
                                  "z.testzip() is not None)\"";
        EXPECT_EQ(std::system(check.c_str()), 0) << bound;
    }
}

}  // namespace
}  // namespace kvo
