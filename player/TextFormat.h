#pragma once
// Fills the numbered placeholders of a message ("{0} WINS {1}"). A placeholder
// without an argument, and any other brace, stays as it is.

#include <initializer_list>
#include <string>
#include <string_view>

class TextFormat {
public:
    static std::string Fill(std::string_view templ, std::initializer_list<std::string> args);
    // Whole number with at least two digits; a minus sign goes before the padding ("07", "-05").
    static std::string TwoDigits(long long value);
    // Whole number with its thousands grouped by commas ("12,550", "-1,000").
    static std::string Grouped(long long value);
    // Fixed-point with the given decimals, the number as written rounded half away
    // from zero ("4.3025" gives "4.303").
    static std::string Fixed(double value, int decimals);
};
