/*
 * Turns a field's unit and index into a rule, tests the field's text against it, and words any
 * refusal for the user. RuleOf picks the rule, CheckField applies it and returns a verdict that
 * holds only a reason template and up to two numbers, and FirstFieldProblem runs both over a block
 * and stops at the first failure. The sentence is built later, when FieldProblem::Text joins
 * display name, quoted value and reason. Nothing here changes the block or keeps state between
 * calls.
 */
#include "params/field_checks.h"

#include <cmath>
#include <string>

#include "common/date_time.h"
#include "common/number_format.h"
#include "common/translatable.h"

namespace kvo {

namespace {

// An empty text gives false, so callers that allow empty must test for it first, as the Digits
// case of CheckField does.
bool AllDigits(std::string_view t) {
    if (t.empty()) return false;
    for (const char c : t) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Tests the exact text: "0" counts as never set, but "00" does not and goes on to the format
// check.
bool NeverSet(std::string_view t) {
    return t.empty() || t == "0";
}

// "nn" of exactly `width` digits, within [lo, hi].
bool Number(std::string_view t, std::size_t width, int lo, int hi, int& out) {
    std::int64_t v = 0;
    // The width test and AllDigits come before the parse, so signs, blanks and short forms such as
    // "3" for "03" are refused. `out` is written on success only.
    if (t.size() != width || !AllDigits(t) || !TryParseInteger(t, v) || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The numbers stay 0 for reasons without "%1" or "%2", where Reason() has nothing to replace.
FieldVerdict Fail(const char* reason, std::int64_t low = 0, std::int64_t high = 0) {
    return FieldVerdict{reason, low, high};
}

FieldVerdict CheckInteger(const FieldRule& rule, std::string_view value) {
    // Drops one leading "-" for the digit test only; the parse below still gets the sign. A lone
    // "-" leaves an empty text, which AllDigits refuses, and "+5" fails on its "+".
    const std::string_view digits = !value.empty() && value[0] == '-' ? value.substr(1) : value;
    std::int64_t v = 0;
    if (!AllDigits(digits) || !TryParseInteger(value, v)) {
        return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not a whole number"));
    }
    if (v < rule.min || v > rule.max) {
        // A limit left at the end of the 64-bit range means no limit, so the message names only
        // the real one: GPRS_PERIOD, with a minimum of 0 and no maximum, answers "-5" with "is
        // below 0". With both ends open this block is never entered.
        if (rule.min == std::numeric_limits<std::int64_t>::min())
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is above %1"), rule.max);
        if (rule.max == std::numeric_limits<std::int64_t>::max())
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is below %1"), rule.min);
        return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is outside %1 to %2"), rule.min, rule.max);
    }
    return {};
}

FieldVerdict CheckDecimal(const FieldRule& rule, std::string_view value) {
    std::string text(value);
    // Works on a copy, so "1,5" is parsed as "1.5" while a message still quotes what was typed.
    // RuleOf never sets `comma`, so fields of the block accept "." only.
    if (rule.comma) {
        for (char& c : text) {
            if (c == ',') c = '.';
        }
    }
    double v = 0;
    // Blanks around the number are not part of a decimal the probe keeps.
    const bool blanks = !text.empty() && (text.front() == ' ' || text.back() == ' ' ||
                                          text.front() == '\t' || text.back() == '\t');
    // The finite test refuses infinities and NaN, should the parser yield one.
    if (blanks || !TryParseDecimal(text, v) || !std::isfinite(v)) {
        return Fail(rule.comma ? KVO_TR_NOOP("kvo::FieldCheck", "is not a decimal number")
                               : KVO_TR_NOOP("kvo::FieldCheck",
                                             "is not a decimal number (with \".\" as separator)"));
    }
    return {};
}

}  // namespace

std::string FieldVerdict::Reason() const {
    if (!reason) return {};
    std::string text(reason);
    // Replaces the first occurrence of a mark and leaves the text alone when the mark is absent.
    // For PERIOD, "is outside %1 to %2" becomes "is outside 1 to 240".
    const auto put = [&text](std::string_view mark, std::int64_t v) {
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), std::to_string(v));
    };
    put("%1", low);
    put("%2", high);
    return text;
}

FieldVerdict CheckField(const FieldRule& rule, std::string_view value) {
    int a = 0, b = 0, c = 0;
    switch (rule.kind) {
        case FieldKind::Text:
            // Length is counted in bytes, and a maxLength of 0 switches the limit off.
            if (rule.maxLength > 0 && value.size() > static_cast<std::size_t>(rule.maxLength))
                return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is longer than %1 characters"),
                            rule.maxLength);
            return {};
        case FieldKind::Integer:
            return CheckInteger(rule, value);
        case FieldKind::Decimal:
            return CheckDecimal(rule, value);
        case FieldKind::Digits:
            if (!value.empty() && !AllDigits(value))
                return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not made of digits only"));
            if (rule.maxLength > 0 && value.size() > static_cast<std::size_t>(rule.maxLength))
                return Fail(KVO_TR_NOOP("kvo::FieldCheck", "has more than %1 digits"),
                            rule.maxLength);
            return {};
        case FieldKind::Month:
            // The size test comes first, so the index and the substr calls that follow stay inside
            // the text. "13/2027" fails on the month and "3/2027" on its size.
            if (NeverSet(value) ||
                (value.size() == 7 && value[2] == '/' && Number(value.substr(0, 2), 2, 1, 12, a) &&
                 Number(value.substr(3), 4, 1, 9999, b)))
                return {};
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not a month mm/yyyy"));
        case FieldKind::Hour:
            // The expected width follows the input: "5" is read as one digit and "05" as two,
            // while "005" has three characters and fails the width of 2.
            if (value.empty() || Number(value, value.size() == 1 ? 1 : 2, 0, 23, a)) return {};
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not an hour from 00 to 23"));
        case FieldKind::Date:
            // Two-digit years count from 2000. The ranges alone would accept "31/02/24"; IsValid,
            // given 2024, 2, 31, is what ties the day to its month and year.
            if (NeverSet(value) ||
                (value.size() == 8 && value[2] == '/' && value[5] == '/' &&
                 Number(value.substr(0, 2), 2, 1, 31, a) &&
                 Number(value.substr(3, 2), 2, 1, 12, b) && Number(value.substr(6), 2, 0, 99, c) &&
                 IsValid(DateTime{2000 + c, b, a, 0, 0, 0})))
                return {};
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not a date dd/mm/yy"));
        case FieldKind::Time:
            if (NeverSet(value) ||
                (value.size() == 5 && value[2] == ':' && Number(value.substr(0, 2), 2, 0, 23, a) &&
                 Number(value.substr(3), 2, 0, 59, b)))
                return {};
            return Fail(KVO_TR_NOOP("kvo::FieldCheck", "is not a time hh:nn"));
    }
    return {};
}

std::string CutValue(std::string_view value) {
    constexpr std::size_t kMax = 80;
    // A value of exactly 80 bytes stays whole; one of 81 becomes its first 80 plus the ellipsis
    // byte.
    if (value.size() <= kMax) return std::string(value);
    return std::string(value.substr(0, kMax)) + "\x85";
}

std::string QuotedValue(std::string_view value) {
    return "'" + CutValue(value) + "'";
}

// Expects a verdict that failed, since a passed one has an empty reason. A period of "300" gives
// "PERIOD: '300' is outside 1 to 240" when the name is "PERIOD".
std::string FieldProblemText(std::string_view name, std::string_view value,
                             const FieldVerdict& verdict) {
    return std::string(name) + ": " + QuotedValue(value) + " " + verdict.Reason();
}

// The numbers are positions in the key tables of parameter_block.cpp, so a field moved there must
// move here too. Any unit other than 0 gets the sensor rules.
FieldRule RuleOf(int unit, int index) {
    using K = FieldKind;
    const auto integer = [](std::int64_t lo = std::numeric_limits<std::int64_t>::min(),
                            std::int64_t hi = std::numeric_limits<std::int64_t>::max()) {
        return FieldRule{K::Integer, lo, hi};
    };
    const auto text = [](int length = 0) {
        FieldRule r;
        r.maxLength = length;
        return r;
    };
    const auto digits = [](int length) {
        FieldRule r{K::Digits};
        r.maxLength = length;
        return r;
    };
    if (unit == 0) {
        switch (index) {
            case 1:
                return integer();  // PROBE_TYPE
            case 2:
                return integer(0, 65535);  // CONFIG_PROBE
            case 3:
                return integer(0, kMaxSensors);  // N_SLAVES
            case 4:
                return integer(1, 240);  // PERIOD
            case 5:
                return FieldRule{K::Date};  // LAUNCH_DATE
            case 6:
                return FieldRule{K::Time};  // LAUNCH_TIME
            case 7:
            case 8:
                return FieldRule{K::Month};  // LAST_MAINT, NEXT_MAINT
            case 9:
                return integer(0, 9);  // INT_MAINT: one digit
            case 10:
            case 11:
                return integer();  // VMIN_BAT, HEAT_DEG_TEMP
            case 13:
            case 14:
            case 15:
                return integer();  // RADON_BQ_ALM1..3
            case 19:
                return integer(0);  // GPRS_PERIOD (minutes)
            case 20:
                return FieldRule{K::Hour};  // GPRS_HOUR
            case 21:
                return FieldRule{K::Decimal};  // COEF_BATT
            case 30:
                return digits(3);  // FTP_ESC
            case 35:
            case 39:
                return digits(5);  // FTP_PORT, SMTP_PORT
            case 44:
                return digits(4);  // PIN_CODE
            case 63:
                return text(240);  // COMMENTS
            default:
                // Reached only by indexes without a case of their own, so the ports at 35 and 39
                // keep their digit rule although they lie inside this range.
                if (index >= 31 && index <= 43) return text(32);  // network texts
                return text();  // numbers, raw values as read, reserved fields
        }
    }
    switch (index) {
        case 1:
        case 3:
        case 6:
        case 7:
            return integer();  // type, address, time, offset
        case 2:
            return integer(0, 65535);  // CONFIG_SENSOR
        default:
            // Indexes 6 and 7 were taken as integers above; the rest of 4 to 29 are decimal
            // coefficients.
            if (index >= 4 && index <= 29) return FieldRule{K::Decimal};
            return text();
    }
}

// Trailing TABs and blanks are trimmed because the default labels end in a TAB, which would
// otherwise stand before the bracket.
std::string FieldDisplayName(int unit, int index, const FieldLabels& labels) {
    std::string label = labels.Of(unit, index);
    while (!label.empty() && (label.back() == '\t' || label.back() == ' ')) label.pop_back();
    std::string key(KeyOf(unit, index));
    if (unit > 0) key += std::to_string(unit);
    return label + " (" + key + ")";
}

std::string FieldProblem::Text(const FieldLabels& labels) const {
    return FieldProblemText(FieldDisplayName(unit, index, labels), value, verdict);
}

std::optional<FieldProblem> FirstFieldProblem(const ParameterBlock& block, const FieldSet* fields) {
    const auto check = [&](int unit, int index) -> std::optional<FieldProblem> {
        // A field outside the caller's set counts as passed, so values the user did not touch
        // cannot block the transfer here.
        if (fields && !fields->count({unit, index})) return std::nullopt;
        const std::string& value = block.Field(unit, index);
        const FieldVerdict v = CheckField(RuleOf(unit, index), value);
        if (v.Passed()) return std::nullopt;
        // The value is copied into the result, so the problem stays readable after the block
        // changes.
        return FieldProblem{unit, index, value, v};
    };
    // The sensor count decides which units are examined below, so its own error has to be reported
    // before any other field's.
    if (auto p = check(0, master_field::kNSlaves)) return p;
    // The units sent: 0..N. A bad N_SLAVES left untouched by the user still stops the transfer,
    // where the flow reads it.
    std::int64_t n = 0;
    // Falls back to the master unit alone. This happens only when `fields` leaves N_SLAVES out,
    // because otherwise the check above has already returned for such a value.
    if (!TryParseInteger(block.Field(0, master_field::kNSlaves), n) || n < 0 || n > kMaxSensors)
        n = 0;
    for (int unit = 0; unit <= n; ++unit) {
        for (int index = 0; index < kFieldCount; ++index) {
            if (auto p = check(unit, index)) return p;
        }
    }
    return std::nullopt;
}

}  // namespace kvo
