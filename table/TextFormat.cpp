/*
 * Fills numbered placeholders in text templates and prints numbers with fixed padding or decimals.
 * Nothing is kept between calls.
 */
#include "table/TextFormat.h"

#include <cstdio>
#include <vector>

std::string TextFormat::Fill(std::string_view templ, std::initializer_list<std::string> args) {
    const std::vector<std::string> values(args);
    std::string out;
    out.reserve(templ.size() + 16);
    for (std::size_t i = 0; i < templ.size(); ++i) {
        if (templ[i] == '{') {
            const std::size_t close = templ.find('}', i + 1);
            // Accepts one to three characters between the braces, so {0} to {999} can match, while
            // {} and longer runs are copied as they stand.
            if (close != std::string_view::npos && close > i + 1 && close - i <= 4) {
                std::size_t index = 0;
                bool digits = true;
                for (std::size_t k = i + 1; k < close; ++k) {
                    if (templ[k] < '0' || templ[k] > '9') digits = false;
                    else index = index * 10 + static_cast<std::size_t>(templ[k] - '0');
                }
                // An index without an argument stays in the text: with two arguments, {2} comes
                // out as {2}.
                if (digits && index < values.size()) {
                    out += values[index];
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
    // The sign is written apart from the padding, so -5 becomes -05; %02lld alone would count the
    // sign and give -5.
    if (value < 0)
        std::snprintf(buf, sizeof buf, "-%02lld", -value);
    else
        std::snprintf(buf, sizeof buf, "%02lld", value);
    return buf;
}

std::string TextFormat::Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}
