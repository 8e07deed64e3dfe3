/*
 * Writes floating-point numbers as the shortest text that reads back equal, and reads decimal text
 * under a strict grammar. Writing tries growing precisions until the value survives the round
 * trip, then lays those digits out in fixed notation and, where allowed, takes scientific notation
 * if that is shorter. Reading checks the grammar by hand before the C library converts the text.
 */
#include "decimal/Decimal.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace decimal {
namespace {

// The shortest digits of a finite, non-negative value and the power of ten of
// the first one: 0.0125 gives "125" and -2.
struct Digits {
    std::string digits;
    int exponent = 0;
};

// One more digit is tried each round until the text reads back as value. With maxDigits at 17 for
// a double and 9 for a float, a finite value is exact by the last round.
template <class T>
Digits ShortestDigits(T value, int maxDigits) {
    char buf[48];
    for (int precision = 1;; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(value));
        T back;
        // A float must be read back as a float: 0.1f then matches at one digit, while the double
        // 0.1 differs from it.
        if constexpr (sizeof(T) == sizeof(float))
            back = std::strtof(buf, nullptr);
        else
            back = std::strtod(buf, nullptr);
        if (back == value || precision >= maxDigits) break;
    }
    // buf is "d.ddde+XX" or "de+XX".
    Digits out;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') out.digits += *p;
    out.exponent = std::atoi(p + 1);
    while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
    return out;
}

std::string Fixed(const Digits& d, double magnitude) {
    const int count = static_cast<int>(d.digits.size());
    // Digits 125 with exponent -2 need one zero after the point: 0.0125.
    if (d.exponent < 0) return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    if (count <= d.exponent + 1) {
        // A whole number: its exact digits, as long as the shortest ones padded with zeros.
        char buf[320];
        std::snprintf(buf, sizeof buf, "%.0f", magnitude);
        return buf;
    }
    return d.digits.substr(0, static_cast<std::size_t>(d.exponent + 1)) + "." +
           d.digits.substr(static_cast<std::size_t>(d.exponent + 1));
}

std::string Scientific(const Digits& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

template <class T>
std::string Text(T value, int maxDigits, bool fixedOnly) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The sign bit also catches negative zero, which a comparison with 0 would miss.
    const std::string sign = std::signbit(value) ? "-" : "";
    const Digits d = ShortestDigits(std::fabs(value), maxDigits);
    std::string fixed = Fixed(d, std::fabs(static_cast<double>(value)));
    if (fixedOnly) return sign + fixed;
    std::string scientific = Scientific(d);
    // 10000 ties with 1e+04 and stays fixed; 100000 is longer than 1e+05 and turns scientific.
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string Shortest(double value) { return Text(value, 17, false); }
std::string Shortest(float value) { return Text(value, 9, false); }
std::string ShortestFixed(double value) { return Text(value, 17, true); }

std::optional<double> Parse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-') ++i;
    std::size_t mantissa = 0;
    while (i < n && IsDigit(text[i])) ++i, ++mantissa;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++mantissa;
    }
    // Digits on one side of the point are enough: ".5" and "5." pass, a lone point does not.
    if (mantissa == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < n && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    // The grammar above leaves strtod nothing locale- or prefix-dependent to read.
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    // Overflow is refused, but a number too small for a double is accepted as the zero or tiny
    // value strtod gives.
    if (std::isinf(value)) return std::nullopt;
    return value;
}

}  // namespace decimal
