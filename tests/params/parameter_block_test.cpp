/*
 * Pins down how a parameter block, a grid of text fields with unit 0 as the master and the later
 * units as sensors, is named, stored, loaded, sent and compared. The ini path skips reserved
 * fields and reads an absent file as zeros, while the parameter file path keeps every field and
 * throws when there is no master section to read. Both save into an existing file without dropping
 * entries they do not own. Most tests start from DistinctBlock, whose value names its own unit and
 * field, so a misplaced field shows up in the failure text.
 */
#include "params/parameter_block.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/ini_file.h"
#include "tests/support/temp_dir.h"

namespace kvo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every field a distinct value, reserved ones included.
ParameterBlock DistinctBlock() {
    ParameterBlock b;
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i)
            b.SetField(u, i, "u" + std::to_string(u) + "f" + std::to_string(i));
    // The loop left "u0f3" here, which SensorCount would refuse as not a number.
    b.SetField(0, master_field::kNSlaves, "3");
    return b;
}

TEST(ParameterTables, KeysAndLabels) {
    EXPECT_EQ(MasterKeys()[0], "#PROBE");
    EXPECT_EQ(MasterKeys()[3], "N_SLAVES");
    EXPECT_EQ(MasterKeys()[21], "COEF_BATT");
    EXPECT_EQ(MasterKeys()[31], "GPRS_APN");
    EXPECT_EQ(MasterKeys()[44], "PIN_CODE");
    EXPECT_EQ(MasterKeys()[63], "COMMENTS");
    EXPECT_EQ(SensorKeys()[8], "PRESS_A0_SENSOR");
    EXPECT_EQ(SensorKeys()[19], "PRESS_C3_SENSOR");
    EXPECT_EQ(SensorKeys()[23], "HUM_COEF_A1_SENSOR");
    EXPECT_EQ(SensorKeys()[30], "SENSOR_SOFT_VERSION");
    int reservedMaster = 0, reservedSensor = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        reservedMaster += IsReserved(0, i);
        reservedSensor += IsReserved(1, i);
        EXPECT_EQ(DefaultMasterLabels()[i].back(), '\t');
        EXPECT_EQ(DefaultSensorLabels()[i].back(), '\t');
        if (IsReserved(0, i)) {
            EXPECT_EQ(DefaultMasterLabels()[i], "<Reserved>\t");
        }
    }
    EXPECT_EQ(reservedMaster, 8 + 18);  // 22..29 and 45..62
    EXPECT_EQ(reservedSensor, 33);      // 31..63
    // The literal is split because a hex escape takes as many hex digits as follow: "\xB0C" would
    // be read as one escape, not as the degree byte and a C.
    EXPECT_EQ(DefaultMasterLabels()[11],
              "Heating Temperature (\xB0"
              "C)\t");
    EXPECT_EQ(DefaultSensorLabels()[23], "Humidity Coefficient Beta\t");
}

TEST(ParameterBlock, AbsentIniGivesZeroEverywhere) {
    TempDir dir;
    // Starting from a filled block shows that loading overwrites old values instead of leaving
    // them where the file has no entry.
    ParameterBlock b = DistinctBlock();
    b.LoadParameters(dir / "kvo.ini");
    for (int u = 0; u < kUnitCount; ++u)
        for (int i = 0; i < kFieldCount; ++i) ASSERT_EQ(b.Field(u, i), "0") << u << "/" << i;
    EXPECT_EQ(b.SensorCount(), 0);
}

TEST(ParameterBlock, IniKeepsNonReservedFieldsAndOtherSections) {
    TempDir dir;
    const auto ini = dir / "kvo.ini";
    // Keys in the file count from 1, so 23 is field 22, a reserved one of the master.
    WriteFile(ini, "[LANGUAGE]\r\nLangue=Francais\r\n[Master]\r\n23=kept-reserved\r\n");
    DistinctBlock().SaveParameters(ini);
    const std::string text = ReadFile(ini);
    EXPECT_NE(text.find("[LANGUAGE]\r\nLangue=Francais\r\n"), std::string::npos);
    // Searching for the value with its equals sign finds it under whatever key it might have been
    // written.
    EXPECT_EQ(text.find("=u0f22"), std::string::npos) << "reserved field stored";
    EXPECT_EQ(text.find("=u1f40"), std::string::npos) << "reserved field stored";

    ParameterBlock back;
    back.LoadParameters(ini);
    const ParameterBlock expected = DistinctBlock();
    for (int u = 0; u < kUnitCount; ++u) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (!IsReserved(u, i)) {
                ASSERT_EQ(back.Field(u, i), expected.Field(u, i)) << u << "/" << i;
            } else if (u == 0 && i == 22) {
                EXPECT_EQ(back.Field(u, i), "kept-reserved");  // the file's own entry stays
            } else {
                // A reserved field never reaches the ini, so it comes back as "0" like any missing
                // entry.
                ASSERT_EQ(back.Field(u, i), "0") << u << "/" << i;
            }
        }
    }
}

TEST(ParameterBlock, ParameterFileRoundTripsAll1024Fields) {
    TempDir dir;
    const auto par = dir / "probe.par";
    // Key 99 lies beyond the 64 fields and [Extra] is no unit's section; both must survive the
    // save below.
    WriteFile(par, "[Extra]\r\nmine=1\r\n[Master]\r\n99=unknown entry\r\n");
    ParameterBlock b = DistinctBlock();
    // A tab, a backslash, a second equals sign and percent signs must all come back as plain text,
    // with nothing cut or expanded.
    b.SetField(0, master_field::kComments,
               "Cave n\xB0"
               "3\tline two, \\share=%TEMP%");
    b.SaveParameterFile(par);
    ParameterBlock back;
    back.LoadParameterFile(par);
    EXPECT_EQ(back, b);
    const std::string text = ReadFile(par);
    EXPECT_NE(text.find("[Extra]\r\nmine=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("99=unknown entry\r\n"), std::string::npos);
}

TEST(ParameterBlock, LoadsAFileWrittenOnWindowsByteExact) {
    TempDir dir;
    const auto par = dir / "windows.par";
    std::string text = "[Master]\r\n";
    text += "1=207\r\n4=2\r\n5=60\r\n22=0.0235\r\n";
    text += "32=internet,apn\r\n35=ftp.example.org\r\n43=\\\\server\\share\\data\r\n";
    // The accented letters are single bytes, not UTF-8, and the semicolon and the equals sign
    // belong to the value: the key ends at the first equals sign.
    text +=
        "64=Cave \xE9t\xE9 12\xB0"
        "C; 50% humid=yes\r\n";
    text += "[Sensor1]\r\n1=1\r\n5=0.42\r\n23=-1.5E-3\r\n";
    WriteFile(par, text);
    ParameterBlock b;
    b.LoadParameterFile(par);
    EXPECT_EQ(b.Field(0, 0), "207");
    EXPECT_EQ(b.Field(0, 3), "2");
    EXPECT_EQ(b.Field(0, 21), "0.0235");
    EXPECT_EQ(b.Field(0, 31), "internet,apn");
    EXPECT_EQ(b.Field(0, 42), "\\\\server\\share\\data");
    EXPECT_EQ(b.Field(0, 63),
              "Cave \xE9t\xE9 12\xB0"
              "C; 50% humid=yes");
    EXPECT_EQ(b.Field(1, 4), "0.42");
    EXPECT_EQ(b.Field(1, 22), "-1.5E-3");
    EXPECT_EQ(b.Field(2, 0), "0");  // missing section
    // Saving and loading again changes nothing.
    b.SaveParameterFile(par);
    // A fresh block, so that equality can only come from what the file holds.
    ParameterBlock again;
    again.LoadParameterFile(par);
    EXPECT_EQ(again, b);
}

// A parameter file that is missing, empty, without a master section or a folder is refused
// with its name, never read as a block of zeros (a FIFO too: posix_only_test.cpp).
TEST(ParameterBlock, ParameterFilesThatHoldNoBlockAreRefused) {
    TempDir dir;
    WriteFile(dir / "empty.par", "");
    WriteFile(dir / "sensors.par", "[Sensor1]\r\n1=1\r\n");
    WriteFile(dir / "text.par", "just some text\r\n");
    std::filesystem::create_directory(dir / "folder.par");
    for (const char* name : {"absent.par", "empty.par", "sensors.par", "text.par", "folder.par"}) {
        ParameterBlock b;
        try {
            b.LoadParameterFile(dir / name);
            // ADD_FAILURE does not leave the test, so the remaining names are still tried.
            ADD_FAILURE() << "no error for " << name;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(ParameterBlock, SavingToAnUnwritablePlaceThrowsAndKeepsTheBlock) {
    TempDir dir;
    const ParameterBlock b = DistinctBlock();
    // The folder "missing" does not exist, and saving does not create it.
    EXPECT_THROW(b.SaveParameterFile(dir / "missing" / "x.par"), IoError);
    EXPECT_EQ(b, DistinctBlock());
}

TEST(ParameterBlock, LinkFieldText) {
    ParameterBlock b;
    b.SetField(12, 0, "7");
    b.SetField(0, master_field::kPeriod, "15");
    EXPECT_EQ(b.LinkFieldText(12, 0), "#SENSOR12;7;");
    EXPECT_EQ(b.LinkFieldText(0, 4), "PERIOD;15;");
    // The number after a sensor key is the unit, not the field: field 40 of unit 3 gives
    // RESERVED3. The value is empty because nothing was set.
    EXPECT_EQ(b.LinkFieldText(3, 40), "RESERVED3;;");
    b.SetField(0, 63, "Site A; cellar\r\nsecond");  // would end the field early on the wire
    // Semicolon, CR and LF each become one tab, so the CRLF leaves two.
    EXPECT_EQ(b.LinkFieldText(0, 63), "COMMENTS;Site A\t cellar\t\tsecond;");
}

TEST(ParameterBlock, SensorCountRefusesBadValues) {
    ParameterBlock b;
    // 15 is the highest count, since unit 0 of the 16 is the master; a leading space is accepted.
    for (const char* ok : {"0", "15", " 5"}) {
        b.SetField(0, master_field::kNSlaves, ok);
        EXPECT_NO_THROW(b.SensorCount()) << ok;
    }
    b.SetField(0, master_field::kNSlaves, "abc");
    EXPECT_THROW(b.SensorCount(), ConversionError);
    for (const char* bad : {"16", "-1"}) {
        b.SetField(0, master_field::kNSlaves, bad);
        try {
            b.SensorCount();
            FAIL() << bad;
        } catch (const Error& e) {
            // Out of range is a different case from not a number: the message must quote the
            // refused value.
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

TEST(ParameterSnapshot, ComparesUnitsUpToTheSnapshotsN) {
    ParameterBlock b = DistinctBlock();
    b.SetField(0, master_field::kNSlaves, "2");
    ParameterSnapshot snap;
    // With N = 2 the snapshot takes units 0, 1 and 2.
    snap.TakeSnapshot(b);
    EXPECT_EQ(snap.Data().Field(2, 5), "u2f5");
    EXPECT_EQ(snap.Data().Field(3, 5), "");  // unit 3 not copied

    ParameterBlock readBack = b;
    readBack.SetField(3, 0, "different");
    // Unit 3 differs, but it lies past the snapshot's N and is not compared.
    EXPECT_TRUE(snap.MatchesSnapshot(readBack));
    readBack.SetField(2, 63, "u2f63 ");  // a trailing space counts
    EXPECT_FALSE(snap.MatchesSnapshot(readBack));
    // Undoes the change in unit 2, so the next mismatch can only come from the letter case.
    readBack = b;
    readBack.SetField(0, 22, "U0F22");  // so does case, reserved fields included
    EXPECT_FALSE(snap.MatchesSnapshot(readBack));
}

}  // namespace
}  // namespace kvo
