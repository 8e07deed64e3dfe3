/*
 * Turns short card text into cards and hands, and hands back into the same text, so tests can
 * state deals and results as strings.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cardlogic/Card.h"
#include "cardlogic/Hand.h"

// "Js Qs Ks Th 2c" -> cards; T is ten, suits c d h s.
inline CardRef C(std::string_view text) {
    // The place in the string sets the number: ranks run from 2 to 14 and suits from 1 to 4. "Js"
    // is at 9 and 3, so it becomes 11 and 4.
    static constexpr std::string_view kRanks = "23456789TJQKA";
    static constexpr std::string_view kSuits = "cdhs";
    if (text.size() != 2) throw std::invalid_argument(std::string(text));
    const auto r = kRanks.find(text[0]);
    const auto s = kSuits.find(text[1]);
    if (r == std::string_view::npos || s == std::string_view::npos) throw std::invalid_argument(std::string(text));
    return MakeCard(static_cast<int>(r) + 2, static_cast<int>(s) + 1);
}

inline std::vector<CardRef> Cards(std::string_view text) {
    std::vector<CardRef> cards;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // Spaces are optional between cards. A lone last character gives a one-character piece,
        // which C rejects by throwing.
        cards.push_back(C(text.substr(i, 2)));
        i += 2;
    }
    return cards;
}

inline Hand H(std::string_view text) { return Hand(Cards(text)); }

// Keeps the hand's own order and gives "" for an empty hand.
inline std::string Short(const Hand& hand) {
    static constexpr std::string_view kRanks = "23456789TJQKA";
    static constexpr std::string_view kSuits = "cdhs";
    std::string out;
    for (const auto& c : hand) {
        if (!out.empty()) out += ' ';
        out += kRanks[static_cast<std::size_t>(c->Num() - 2)];
        out += kSuits[static_cast<std::size_t>(c->Color() - 1)];
    }
    return out;
}
