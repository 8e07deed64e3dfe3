#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/CardCode.h"
#include "analysis/HandTables.h"
#include "analysis/HoldEvaluator.h"

// "As Ks Qs Js Ts" -> codes in dealt order.
inline analysis::DealtCodes Deal(std::string_view text) {
    static constexpr std::string_view kRanks = "23456789TJQKA";
    static constexpr std::string_view kSuits = "cdhs";
    analysis::DealtCodes codes{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        auto r = kRanks.find(text[i]);
        auto s = i + 1 < text.size() ? kSuits.find(text[i + 1]) : std::string_view::npos;
        if (r == std::string_view::npos || s == std::string_view::npos || n == 5)
            throw std::invalid_argument(std::string(text));
        codes[n++] = analysis::CardCode::Make(static_cast<int>(r), static_cast<int>(s));
        i += 2;
    }
    if (n != 5) throw std::invalid_argument(std::string(text));
    return codes;
}

// Position mask from a list of positions, e.g. Mask({0, 1, 2}).
inline std::uint8_t Mask(std::initializer_list<int> positions) {
    unsigned m = 0;
    for (int p : positions) m |= 1U << p;
    return static_cast<std::uint8_t>(m);
}

// The shared tables, built once per test binary.
inline const analysis::HandTables& SharedTables() {
    static const analysis::HandTables tables(2);
    return tables;
}
