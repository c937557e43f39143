// The one check per kind of parameter field that the pages and the command-line tools share.

#include "params/field_checks.h"

#include <gtest/gtest.h>

#include "params/tern3_fields.h"

namespace kvo {
namespace {

// Checks typed field texts against rules: a rule holds a kind with its bounds or greatest length,
// and CheckField answers with a verdict that passes or gives a reason. FirstFieldProblem applies
// such rules to a whole parameter block and names the field at fault. The reasons are compared
// word for word, so a changed message must be changed here too. The last test covers the rules
// looked up by Tern3 control number, and a nominal value whose limits are themselves texts.
struct Case {
    FieldRule rule;
    const char* value;
    const char* reason;  // nullptr: passes
};

// Both bounds belong to the range: 1 and 240 pass, 0 and 241 do not.
FieldRule Integer(std::int64_t lo, std::int64_t hi) {
    return FieldRule{FieldKind::Integer, lo, hi};
}
// The greatest length is counted in digits or in characters, depending on the kind, and the reason
// is worded to match.
FieldRule Length(FieldKind kind, int length) {
    FieldRule r{kind};
    r.maxLength = length;
    return r;
}

// Dates are checked against the calendar: 29/02/28 passes because 2028 is a leap year, 29/02/27
// does not. Months, dates and times need all their digits, while an hour may have one.
TEST(FieldChecks, EachKindWithItsGoodBadAndBoundaryValues) {
    FieldRule regional{FieldKind::Decimal};
    // Allowing the comma also changes the reason, which then no longer names "." as the separator.
    regional.comma = true;
    // The form is judged before the range: "-15" is a whole number and so fails on its bounds,
    // while twenty nines do not fit in 64 bits and are refused as no whole number at all. In the
    // same way "1e999" is too large for a double and is refused as no decimal.
    const Case cases[] = {
        // The period: 1 to 240, digits only.
        {Integer(1, 240), "15", nullptr},
        {Integer(1, 240), "1", nullptr},
        {Integer(1, 240), "240", nullptr},
        {Integer(1, 240), "0", "is outside 1 to 240"},
        {Integer(1, 240), "241", "is outside 1 to 240"},
        {Integer(1, 240), "-15", "is outside 1 to 240"},
        {Integer(1, 240), "1 5", "is not a whole number"},
        {Integer(1, 240), " 15", "is not a whole number"},
        {Integer(1, 240), "1.5", "is not a whole number"},
        {Integer(1, 240), "1e308", "is not a whole number"},
        {Integer(1, 240), "9x9", "is not a whole number"},
        {Integer(1, 240), "", "is not a whole number"},
        {Integer(1, 240), "99999999999999999999", "is not a whole number"},
        {RuleOf(0, 11), "-5", nullptr},  // a heating temperature may be negative
        {RuleOf(0, 19), "-5", "is below 0"},
        // Decimals: "." only, and "," too where the regional form is allowed.
        {FieldRule{FieldKind::Decimal}, "0.02", nullptr},
        {FieldRule{FieldKind::Decimal}, "-1.5e-3", nullptr},
        {FieldRule{FieldKind::Decimal}, "0", nullptr},
        {FieldRule{FieldKind::Decimal}, "1,5", "is not a decimal number (with \".\" as separator)"},
        {FieldRule{FieldKind::Decimal}, "1e999",
         "is not a decimal number (with \".\" as separator)"},
        {FieldRule{FieldKind::Decimal}, "nan", "is not a decimal number (with \".\" as separator)"},
        {FieldRule{FieldKind::Decimal}, " 1", "is not a decimal number (with \".\" as separator)"},
        {regional, "1,5", nullptr},
        {regional, "1;5", "is not a decimal number"},
        // Month, hour, date and time: "0" and empty are a field never set.
        {FieldRule{FieldKind::Month}, "03/2024", nullptr},
        {FieldRule{FieldKind::Month}, "0", nullptr},
        {FieldRule{FieldKind::Month}, "", nullptr},
        {FieldRule{FieldKind::Month}, "13/2024", "is not a month mm/yyyy"},
        {FieldRule{FieldKind::Month}, "3/2024", "is not a month mm/yyyy"},
        {FieldRule{FieldKind::Month}, "00/2024", "is not a month mm/yyyy"},
        {FieldRule{FieldKind::Hour}, "07", nullptr},
        {FieldRule{FieldKind::Hour}, "5", nullptr},
        {FieldRule{FieldKind::Hour}, "0", nullptr},
        {FieldRule{FieldKind::Hour}, "23", nullptr},
        {FieldRule{FieldKind::Hour}, "24", "is not an hour from 00 to 23"},
        {FieldRule{FieldKind::Hour}, "7:", "is not an hour from 00 to 23"},
        {FieldRule{FieldKind::Date}, "29/02/28", nullptr},
        {FieldRule{FieldKind::Date}, "0", nullptr},
        {FieldRule{FieldKind::Date}, "29/02/27", "is not a date dd/mm/yy"},
        {FieldRule{FieldKind::Date}, "1/2/27", "is not a date dd/mm/yy"},
        {FieldRule{FieldKind::Time}, "23:59", nullptr},
        {FieldRule{FieldKind::Time}, "24:00", "is not a time hh:nn"},
        {FieldRule{FieldKind::Time}, "7:30", "is not a time hh:nn"},
        // Digits only (PIN, port) and free text with its length.
        {Length(FieldKind::Digits, 4), "0000", nullptr},
        {Length(FieldKind::Digits, 4), "", nullptr},
        {Length(FieldKind::Digits, 4), "0", nullptr},
        {Length(FieldKind::Digits, 4), "12a4", "is not made of digits only"},
        {Length(FieldKind::Digits, 4), "12345", "has more than 4 digits"},
        {Length(FieldKind::Text, 32), "a;b\tc", nullptr},
    };
    for (const Case& c : cases) {
        const FieldVerdict v = CheckField(c.rule, c.value);
        if (!c.reason) {
            EXPECT_TRUE(v.Passed()) << "'" << c.value << "' " << v.Reason();
        } else {
            EXPECT_EQ(v.Reason(), c.reason) << "'" << c.value << "'";
        }
    }
    // These two strings stay out of the table because a Case keeps only a pointer: a string built
    // inside the table would be gone before the loop read it.
    EXPECT_TRUE(CheckField(Length(FieldKind::Text, 32), std::string(32, 'x')).Passed());
    EXPECT_EQ(CheckField(Length(FieldKind::Text, 32), std::string(33, 'x')).Reason(),
              "is longer than 32 characters");
}

TEST(FieldChecks, TheBlockIsCheckedOverTheUnitsItSends) {
    ParameterBlock block;
    for (int u = 0; u < kUnitCount; ++u) {
        for (int i = 0; i < kFieldCount; ++i) block.SetField(u, i, "0");  // a fresh kvo.ini
    }
    // "0" will do for the other fields that are sent, but the period starts at 1 and needs a real
    // value.
    block.SetField(0, master_field::kPeriod, "15");
    // With two sensors, units 0 to 2 are sent and checked, so a bad value in sensor 3 goes
    // unnoticed until that sensor is in use.
    block.SetField(0, master_field::kNSlaves, "2");
    EXPECT_FALSE(FirstFieldProblem(block).has_value());
    block.SetField(3, sensor_field::kRnC, "x");  // sensor 3 is not sent
    EXPECT_FALSE(FirstFieldProblem(block).has_value());
    block.SetField(2, sensor_field::kRnC, "x");
    auto p = FirstFieldProblem(block);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Text(),
              "Radon Coefficient (RN_C_SENSOR2): 'x' is not a decimal number (with "
              "\".\" as separator)");
    // Only the fields asked for.
    const FieldSet period = {{0, master_field::kPeriod}};
    // Sensor 2 still holds its bad value, but the set names only the period, so nothing is found.
    EXPECT_FALSE(FirstFieldProblem(block, &period).has_value());
    // A long value is cut in the message: of the 200 nines 80 are shown, and the byte 0x85 marks
    // the cut.
    block.SetField(0, master_field::kPeriod, std::string(200, '9'));
    p = FirstFieldProblem(block, &period);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->Text(), "Measurement Period (mn) (PERIOD): '" + std::string(80, '9') +
                             "\x85' is not a whole number");
    // A bad N_SLAVES comes first.
    block.SetField(0, master_field::kNSlaves, "abc");
    // N_SLAVES decides which units are checked, so it is reported ahead of the bad period and the
    // bad sensor 2 value that are still in the block.
    EXPECT_EQ(FirstFieldProblem(block)->index, master_field::kNSlaves);
}

TEST(FieldChecks, Tern3RulesFollowTheWindowsEdits) {
    EXPECT_EQ(CheckField(Tern3RuleOf(kPeriodControl), "100000").Reason(), "is outside 1 to 99999");
    EXPECT_EQ(CheckField(Tern3RuleOf(kCyclesControl), "0").Reason(), "is outside 1 to 99");
    EXPECT_TRUE(CheckField(Tern3RuleOf(8), "3,6").Passed());  // battery voltage, regional
    EXPECT_EQ(CheckField(Tern3RuleOf(21), "100").Reason(), "is outside 0 to 99");  // settling
    EXPECT_TRUE(CheckField(Tern3RuleOf(40), "anything;at all").Passed());          // reserved
    // The arguments are the value, its lower limit and its upper limit, all as texts.
    EXPECT_EQ(CheckNominalHt("1600", "800", "1500").Reason(), "is outside 800 to 1500");
    EXPECT_TRUE(CheckNominalHt("1100", "800", "1500").Passed());
    // A lower limit that is no number is left out: only the upper one is applied, and the reason
    // names just that one.
    EXPECT_EQ(CheckNominalHt("1600", "x", "1500").Reason(), "is above 1500");
    EXPECT_EQ(Tern3FieldName(kPeriodControl), "Dur\u00e9e de comptage (s) (Period)");
    // Where a control has no name to show, a number stands in the parentheses, one above the
    // number passed: 17 gives 18.
    EXPECT_EQ(Tern3FieldName(17), "HT Nominale (V) (18)");
}

}  // namespace
}  // namespace kvo
