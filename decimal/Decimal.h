#pragma once
// Decimal text of floating-point numbers, independent of the standard library's
// floating to_chars/from_chars (which not every toolchain the game builds with has).

#include <optional>
#include <string>
#include <string_view>

namespace decimal {

// The shortest text that reads back as exactly the same value, in fixed or
// scientific notation, whichever is shorter (fixed on a tie): "0.1", "100",
// "1e+20", "1.5e-07"; a whole number in fixed notation shows its exact digits. A float gets the shortest text for a float ("0.1" for 0.1f).
// Not-a-number and infinities give "nan", "inf", "-inf".
std::string Shortest(double value);
std::string Shortest(float value);

// Always in fixed notation: "1.25", "100000000000000000000"; a whole number
// shows its exact digits (1e23 is "99999999999999991611392").
std::string ShortestFixed(double value);

// Reads the whole text as a finite decimal number: an optional '-', digits with
// an optional point, an optional exponent. No spaces, no '+' in front, no hex,
// no "inf"/"nan"; nullopt when the text is anything else or overflows a double.
std::optional<double> Parse(std::string_view text);

}  // namespace decimal
