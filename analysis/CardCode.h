#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Card;
class Hand;

namespace analysis {

// The solver's compact card: code = rank * 4 + suit, rank 0..12 for 2..A and
// suit 0..3 for c, d, h, s. It equals the game's CardOrder, so codes sort by
// rank first.
using CardCodeValue = std::uint8_t;
using DealtCodes = std::array<CardCodeValue, 5>;

class CardCode {
public:
    static constexpr int kCards = 52;

    static constexpr int Rank(CardCodeValue code) { return code >> 2; }
    static constexpr int Suit(CardCodeValue code) { return code & 3; }
    static constexpr CardCodeValue Make(int rank, int suit) { return static_cast<CardCodeValue>(rank * 4 + suit); }
    // From the game's number (2..14) and colour (1..4); nullopt when off the deck.
    static std::optional<CardCodeValue> FromNumColor(int num, int color);
    static std::optional<CardCodeValue> FromCard(const Card& card);
    // The first five cards of a dealt hand, in dealt order; nullopt unless there
    // are at least five and those are on the deck and all different.
    static std::optional<DealtCodes> FromHand(const Hand& hand);

    // "Ts", "2c", "As": the analyzer's card text.
    static std::string ToText(CardCodeValue code);
    // The inverse of ToText: exactly two characters, "Ts"; nullopt otherwise.
    static std::optional<CardCodeValue> FromText(std::string_view text);

    // True when the five codes are valid and all different.
    static bool IsValidDeal(const DealtCodes& cards);
};

}  // namespace analysis
