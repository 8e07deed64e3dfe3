/*
 * Turns numbers and message templates into display text. The functions share no state and do not
 * call each other; each returns a new string. Fixed takes the most steps: it prints the value to
 * 15 significant digits, then rounds those digits by hand as text.
 */
#include "player/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

std::string TextFormat::Fill(std::string_view templ, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(templ.size() + 16);
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{') {
            const std::size_t close = templ.find('}', i + 1);
            // The index between the braces is one to three characters long: "{}" fails the second
            // test, and "{123}" just passes the third with a distance of 4.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (templ[k] < '0' || templ[k] > '9')
                        digits = false;
                    else
                        index = index * 10 + static_cast<std::size_t>(templ[k] - '0');
                }
                if (digits && index < values.size()) {
                    out += values[index];
                    // Continues after the closing brace. The inserted value is not scanned again,
                    // so braces inside an argument come out literally.
                    i = close;
                    continue;
                }
            }
        }
        out += templ[i];
    }
    return out;
}

std::string TextFormat::TwoDigits(long long value) {
    char buf[32];
    // printf counts the minus sign in the width, so -5 under "%02lld" would give "-5" instead of
    // "-05".
    if (value < 0)
        std::snprintf(buf, sizeof buf, "-%02lld", -value);
    else
        std::snprintf(buf, sizeof buf, "%02lld", value);
    return buf;
}

std::string TextFormat::Grouped(long long value) {
    const std::string digits = std::to_string(value);
    const std::size_t first = value < 0 ? 1 : 0;
    std::string out = digits.substr(0, first);
    for (std::size_t i = first; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: 12550 gets one at i = 2,
        // with three left. The first test stops 123456 from starting with a comma.
        if (i > first && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string TextFormat::Fixed(double value, int decimals) {
    char buf[64];
    if (!std::isfinite(value) || decimals < 0 || decimals > 20) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals < 0 ? 0 : decimals > 20 ? 20 : decimals, value);
        return buf;
    }
    // Round the number as written (15 significant digits), half away from zero:
    // a stated 4.3025 is a hair below that in binary and must still show 4.303.
    std::snprintf(buf, sizeof buf, "%.14e", value);  // [-]d.dddddddddddddde[+-]xx
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    std::string digits;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int exponent = std::atoi(p + 1);
    int intDigits = exponent + 1;  // digits before the point
    // The number of significant digits that stay. For 4.3025 with 3 decimals it is 1 + 3 = 4:
    // "4302" is kept, the next digit 5 rounds it up, and "4303" becomes 4.303.
    const int keep = intDigits + decimals;
    std::string kept;
    if (keep >= 0) {
        kept = digits.substr(0, static_cast<std::size_t>(std::min<int>(keep, 15)));
        kept.append(static_cast<std::size_t>(std::max(0, keep - 15)), '0');
        if (keep < 15 && digits[static_cast<std::size_t>(keep)] >= '5') {
            int i = keep - 1;
            for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i) kept[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++kept[static_cast<std::size_t>(i)];
            } else {
                // The carry ran past the first digit: 9.99 with 1 decimal keeps "99", which turns
                // to "00", then "100" with two digits before the point, giving 10.0.
                kept.insert(kept.begin(), '1');
                ++intDigits;
            }
        }
    }
    // Leading zeros so that there is at least one digit before the point.
    const int total = intDigits + decimals;
    if (static_cast<int>(kept.size()) < total) kept.insert(0, static_cast<std::size_t>(total) - kept.size(), '0');
    if (intDigits < 1) {
        kept.insert(0, static_cast<std::size_t>(1 - intDigits), '0');
        intDigits = 1;
    }
    std::string out = kept.substr(0, static_cast<std::size_t>(intDigits));
    if (decimals > 0) out += "." + kept.substr(static_cast<std::size_t>(intDigits));
    // A negative value that rounds to nothing loses its sign: -0.04 with 1 decimal gives "0.0".
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    return (negative && !zero ? "-" : "") + out;
}
