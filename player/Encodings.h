#pragma once
// The texts the game exchanges with local storage and the backend: booleans as
// "True"/"False", sortable local date-times, numbers in the general numeric form.
// Numbers always use the invariant form ('.' as decimal separator, no grouping),
// so a text written on one device reads back the same on any other.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

class Encodings {
public:
    // General numeric text with up to `significantDigits` significant digits:
    // trailing zeros dropped, exponent form ("1E+15", "1E-05") only for very large
    // or very small magnitudes. 15 digits for doubles, 7 for floats.
    static std::string FormatGeneral(double value, int significantDigits = 15);
    static std::string FormatGeneralFloat(float value);
    // The shortest text that reads back as the same float ("123456.75", "0.1").
    static std::string FormatExactFloat(float value);

    // The stored form of credit and bet: rounded to 15 significant digits, then
    // to the nearest 32-bit float.
    static float ToStoredFloat(double value);

    static std::string FormatBool(bool value);
    // Case-insensitive "true"/"false", surrounding white space ignored.
    static std::optional<bool> ParseBool(std::string_view text);

    // yyyy-MM-ddTHH:mm:ss; fractions of a second are dropped.
    static std::string FormatSortable(engine::LocalTime time);
    // The general date-time form of log lines: MM/dd/yyyy HH:mm:ss.
    static std::string FormatGeneralDate(engine::LocalTime time);
    // Lenient: yyyy-MM-dd, optionally followed by 'T' or a space and HH:mm[:ss[.fff]];
    // also '/' as the date separator. Surrounding white space ignored.
    static std::optional<engine::LocalTime> ParseDateTime(std::string_view text);

    // Calendar months: keeps the time of day and the day of the month, clamping
    // the day to the last day of the target month (31 March - 1 -> 28/29 February).
    static engine::LocalTime AddMonths(engine::LocalTime time, int months);

    // Whole decimal number with optional sign, surrounding white space ignored.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    // Decimal number (sign, fraction, exponent), finite and within float range.
    static std::optional<float> ParseFloat(std::string_view text);
};
