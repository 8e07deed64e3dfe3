/*
 * Pins the text forms of numbers, booleans and dates, where one changed character would alter what
 * is written or read back. Most tests are tables of input and expected text, and several feed
 * formatted output back through the parser. Formatting is strict about its one form, while parsing
 * forgives outer spaces, letter case and short dates but refuses leftovers after the value.
 */
#include <gtest/gtest.h>

#include "player/Encodings.h"
#include "player/TextFormat.h"

using engine::MakeLocalTime;

// `digits` counts significant digits, and the exponent picks the form: E notation starts at an
// exponent below -4 or equal to the digit count. So 1e15 at 15 digits becomes 1E+15, while
// 123456789012345, with exponent 14, stays plain. Rounding comes first, which turns
// 1792.9999999999998 into 1793, and negative zero loses its sign.
TEST(Encodings, GeneralNumericText) {
    struct Case {
        double value;
        int digits;
        const char* text;
    } cases[] = {
        {100, 15, "100"},
        {1.25, 15, "1.25"},
        {0.1, 15, "0.1"},
        {-3.5, 15, "-3.5"},
        {0, 15, "0"},
        {-0.0, 15, "0"},
        {1e15, 15, "1E+15"},
        {123456789012345, 15, "123456789012345"},
        {0.0001, 15, "0.0001"},
        {0.00001, 15, "1E-05"},
        {1792.9999999999998, 15, "1793"},
        {731.5, 15, "731.5"},
        {static_cast<double>(0.1f), 15, "0.100000001490116"},
        {static_cast<double>(0.1f), 7, "0.1"},
        {16777217, 7, "1.677722E+07"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encodings::FormatGeneral(c.value, c.digits), c.text) << c.value;
}

// The sign takes no part in the grouping, so -999 gets no comma. The last case is the smallest
// 64-bit value, whose positive counterpart does not fit in a long long.
TEST(TextFormat, GroupedThousands) {
    const std::pair<long long, const char*> cases[] = {
        {0, "0"},        {550, "550"},         {1000, "1,000"},          {12550, "12,550"},
        {999999, "999,999"}, {-1000, "-1,000"}, {-999, "-999"}, {-9223372036854775807LL - 1, "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(TextFormat::Grouped(value), text) << value;
}

// A float has 24 significant bits. 4194303.75 uses all of them, 22 for the whole part and 2 for
// the quarters, which is why exact quarters end at that size.
TEST(Encodings, StoredFloatRule) {
    EXPECT_EQ(Encodings::ToStoredFloat(100.25), 100.25f);
    EXPECT_EQ(static_cast<double>(Encodings::ToStoredFloat(100.25)), 100.25);
    EXPECT_EQ(Encodings::FormatGeneral(Encodings::ToStoredFloat(0.1)), "0.100000001490116");
    // Multiples of 0.25 survive up to 2^22 coins.
    EXPECT_EQ(static_cast<double>(Encodings::ToStoredFloat(4194303.75)), 4194303.75);
    // The 15-digit rounding comes first: 0.1 + 0.2 is stored like 0.3.
    EXPECT_EQ(Encodings::ToStoredFloat(0.1 + 0.2), 0.3f);
}

TEST(Encodings, BooleanText) {
    EXPECT_EQ(Encodings::FormatBool(true), "True");
    EXPECT_EQ(Encodings::FormatBool(false), "False");
    EXPECT_EQ(Encodings::ParseBool("True"), true);
    EXPECT_EQ(Encodings::ParseBool(" false\t"), false);
    EXPECT_EQ(Encodings::ParseBool("tRuE"), true);
    // The whole word is required: a digit, a single letter or one letter too many is refused.
    for (const char* bad : {"", "yes", "1", "Truee", "T"}) EXPECT_FALSE(Encodings::ParseBool(bad)) << bad;
}

TEST(Encodings, SortableDateDropsMilliseconds) {
    const auto t = MakeLocalTime(2026, 3, 31, 10, 15, 30, 500);
    EXPECT_EQ(Encodings::FormatSortable(t), "2026-03-31T10:15:30");
    // The half second is not written, so the round trip returns the time with zero milliseconds.
    EXPECT_EQ(Encodings::ParseDateTime(Encodings::FormatSortable(t)), MakeLocalTime(2026, 3, 31, 10, 15, 30));
    EXPECT_EQ(Encodings::FormatGeneralDate(t), "03/31/2026 10:15:30");
}

TEST(Encodings, LenientDateParsing) {
    EXPECT_EQ(Encodings::ParseDateTime("2026-02-28"), MakeLocalTime(2026, 2, 28));
    EXPECT_EQ(Encodings::ParseDateTime(" 2026-2-8 7:05 "), MakeLocalTime(2026, 2, 8, 7, 5));
    // The digits after the point are a fraction of a second: .25 means 250 milliseconds, not 25.
    EXPECT_EQ(Encodings::ParseDateTime("2026/02/28 10:15:30.25"), MakeLocalTime(2026, 2, 28, 10, 15, 30, 250));
    // Dates are checked against the calendar, so 30 February fails though each part is in range by
    // itself. Hour 24, a two-digit year and a trailing zone letter are refused as well.
    for (const char* bad : {"", "abc", "2026-02-30T00:00:00", "2026-13-01", "2026-01-01T24:00:00", "2026-01-01X",
                            "2026-01-01T10:15:30Z", "26-01-01"})
        EXPECT_FALSE(Encodings::ParseDateTime(bad)) << bad;
}

TEST(Encodings, CalendarMonthClampsTheDay) {
    // A day the target month lacks becomes its last day: 31 March goes to 28 February, or 29 in
    // leap year 2024. The time of day is kept, and January steps back into December of the year
    // before.
    EXPECT_EQ(Encodings::AddMonths(MakeLocalTime(2026, 3, 31, 10, 15, 30), -1), MakeLocalTime(2026, 2, 28, 10, 15, 30));
    EXPECT_EQ(Encodings::AddMonths(MakeLocalTime(2024, 3, 31, 10, 15, 30), -1), MakeLocalTime(2024, 2, 29, 10, 15, 30));
    EXPECT_EQ(Encodings::AddMonths(MakeLocalTime(2026, 1, 15, 23, 59, 59), -1),
              MakeLocalTime(2025, 12, 15, 23, 59, 59));
}

TEST(Encodings, NumberParsing) {
    EXPECT_EQ(Encodings::ParseInt32(" 120 "), 120);
    EXPECT_EQ(Encodings::ParseInt32("-5"), -5);
    for (const char* bad : {"", "abc", "1.5", "99999999999", "12a"}) EXPECT_FALSE(Encodings::ParseInt32(bad)) << bad;
    EXPECT_EQ(Encodings::ParseFloat("100.25"), 100.25f);
    EXPECT_EQ(Encodings::ParseFloat("1E+3"), 1000.0f);
    // Words and hex forms that the C library's own parser would accept are refused here, as is
    // 1e50, which is above the largest float of about 3.4e38.
    for (const char* bad : {"", "abc", "inf", "nan", "0x10", "1e50", "1,5"})
        EXPECT_FALSE(Encodings::ParseFloat(bad)) << bad;
}
