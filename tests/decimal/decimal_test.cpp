/*
 * Checks the conversions between floating-point numbers and decimal text: Shortest and
 * ShortestFixed write, Parse reads. Tables pin chosen cases, random bit patterns check that the
 * text leads back to the same number, and where the standard library has floating to_chars its
 * output is the yardstick. The random engines have fixed seeds, so a failure comes back on the
 * next run.
 */
#include "decimal/Decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Plain and exponent notation compete on length, and plain wins a tie: 0.001 and 1e-03 both take
// five characters, while 1e-04 beats 0.0001. 1e+06 beats 1000000, but 123456789012345683968 is one
// character shorter than its exponent form.
TEST(Decimal, ShortestTextOfDoubles) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},          {-0.0, "-0"},         {1.0, "1"},
        {100.0, "100"},      {0.1, "0.1"},         {-2.5, "-2.5"},
        {1e20, "1e+20"},     {1e6, "1e+06"},       {123456789.0, "123456789"},
        {0.0001, "1e-04"},   {1.2345678901234568e20, "123456789012345683968"},   {0.001, "0.001"},     {1.5e-7, "1.5e-07"},
        {1e300, "1e+300"},   {0.3, "0.3"},         {1.0 / 3.0, "0.3333333333333333"},
        {5e-324, "5e-324"},  {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal::Shortest(c.value), c.text) << c.text;
}

// A float must not be widened before it is written: 0.1f as a double would need
// 0.10000000149011612.
TEST(Decimal, FloatsGetTheShortestTextOfAFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"}, {0.3f, "0.3"}, {16777216.0f, "16777216"}, {3.4028235e38f, "3.4028235e+38"},
        {1e-45f, "1e-45"}, {-1.25f, "-1.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal::Shortest(c.value), c.text) << c.text;
}

// No exponent appears here, even at 1e20. The double nearest to 1e23 is 99999999999999991611392,
// and it is written with those exact digits.
TEST(Decimal, FixedTextKeepsTheShortestDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {5.0, "5"}, {1.25, "1.25"}, {0.0001, "0.0001"}, {1e20, "100000000000000000000"}, {-0.5, "-0.5"},
        {1e23, "99999999999999991611392"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal::ShortestFixed(c.value), c.text) << c.text;
}

TEST(Decimal, EveryTextReadsBackExactly) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Infinities and NaN are left out because Parse refuses their texts; the jump also passes
        // over the float half of the round.
        if (!std::isfinite(d)) continue;
        const auto back = decimal::Parse(decimal::Shortest(d));
        ASSERT_TRUE(back) << decimal::Shortest(d);
        EXPECT_EQ(*back, d) << decimal::Shortest(d);
        const std::uint32_t fbits = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        if (!std::isfinite(f)) continue;
        // strtof rounds straight to a float, where a detour through a double could round twice.
        EXPECT_EQ(std::strtof(decimal::Shortest(f).c_str(), nullptr), f) << decimal::Shortest(f);
    }
}

#if defined(__cpp_lib_to_chars)
// Where the standard library has floating to_chars, the texts are the same letter for letter,
// so files written before keep their bytes.
TEST(Decimal, MatchesTheStandardLibraryWhereItHasOne) {
    std::mt19937_64 random(11);
    // Room for the longest fixed text: the greatest double has 309 digits, and the smallest needs
    // over 320 places after the point.
    char buf[512];
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Besides any bits: short decimals, the kind the game writes, and large whole numbers.
        if (i % 3 == 1) d = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / 1000.0;
        // 53 bits fit a double exactly, and scaling by 2 to the power 0 to 39 keeps the number
        // whole and below 2^92.
        if (i % 3 == 2) d = std::ldexp(static_cast<double>(bits >> 11), static_cast<int>(bits % 40));
        if (std::isfinite(d)) {
            // to_chars writes no terminating zero, so the string is cut at the returned end
            // pointer.
            ASSERT_EQ(decimal::Shortest(d), std::string(buf, std::to_chars(buf, buf + sizeof buf, d).ptr));
            ASSERT_EQ(decimal::ShortestFixed(d),
                      std::string(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed).ptr));
        }
        float f;
        // The float is taken from the drawn bits, not from d, so it stays arbitrary in all three
        // kinds of round.
        const std::uint32_t fbits = static_cast<std::uint32_t>(bits >> 7);
        std::memcpy(&f, &fbits, sizeof f);
        if (std::isfinite(f)) {
            ASSERT_EQ(decimal::Shortest(f), std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr));
        }
    }
}
#endif

// Too small and too large differ: 1e-400 reads as 0, but 1e400 is refused because no finite double
// is near it. The whole text has to be used up, so a space on either side fails.
TEST(Decimal, ReadsOnlyWholeFiniteDecimals) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},       {"-1.5", true, -1.5}, {"2.", true, 2},       {".5", true, 0.5},
        {"1e3", true, 1000},  {"1E-2", true, 0.01}, {"1e+2", true, 100},   {"1e-400", true, 0},
        {"", false, 0},       {"-", false, 0},      {".", false, 0},       {"+1", false, 0},
        {" 1", false, 0},     {"1 ", false, 0},     {"1e", false, 0},      {"1e+", false, 0},
        {"0x10", false, 0},   {"inf", false, 0},    {"nan", false, 0},     {"1e400", false, 0},
        {"1,5", false, 0},    {"1.2.3", false, 0},  {"--1", false, 0},
    };
    for (const auto& c : cases) {
        const auto value = decimal::Parse(c.text);
        EXPECT_EQ(value.has_value(), c.ok) << '"' << c.text << '"';
        if (value && c.ok) {
            EXPECT_EQ(*value, c.value) << c.text;
        }
    }
}

}  // namespace
