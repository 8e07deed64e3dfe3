/*
 * Translates between the game's cards, two-character texts and one-byte solver codes, and checks
 * deals of five codes. A hand is converted card by card through FromCard, FromNumColor and Make,
 * and only the complete deal is then tested for duplicates.
 */
#include "analysis/CardCode.h"

#include "cardlogic/Card.h"
#include "cardlogic/Hand.h"

namespace analysis {

std::optional<CardCodeValue> CardCode::FromNumColor(int num, int color) {
    if (num < 2 || num > 14 || color < 1 || color > 4) {
        return std::nullopt;
    }
    // Both scales shift to start at 0: number 14 with colour 4 becomes 12 * 4 + 3 = 51, the
    // highest code.
    return Make(num - 2, color - 1);
}

std::optional<CardCodeValue> CardCode::FromCard(const Card& card) { return FromNumColor(card.Num(), card.Color()); }

std::optional<DealtCodes> CardCode::FromHand(const Hand& hand) {
    if (hand.Count() < 5) return std::nullopt;
    DealtCodes codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!hand[i]) return std::nullopt;
        auto code = FromCard(*hand[i]);
        if (!code) return std::nullopt;
        codes[i] = *code;
    }
    if (!IsValidDeal(codes)) return std::nullopt;
    return codes;
}

namespace {
constexpr std::string_view kRanks = "23456789TJQKA";
constexpr std::string_view kSuits = "cdhs";
}  // namespace

std::string CardCode::ToText(CardCodeValue code) {
    if (code >= kCards) {
        return "??";
    }
    // Code 34 is rank 8 and suit 2, which gives "Th".
    return {kRanks[static_cast<std::size_t>(Rank(code))], kSuits[static_cast<std::size_t>(Suit(code))]};
}

std::optional<CardCodeValue> CardCode::FromText(std::string_view text) {
    if (text.size() != 2) return std::nullopt;
    const std::size_t rank = kRanks.find(text[0]);
    const std::size_t suit = kSuits.find(text[1]);
    if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
    return Make(static_cast<int>(rank), static_cast<int>(suit));
}

bool CardCode::IsValidDeal(const DealtCodes& cards) {
    std::uint64_t seen = 0;
    for (CardCodeValue c : cards) {
        // The range test must come first, because shifting a 64-bit value by 64 or more is
        // undefined.
        if (c >= kCards || (seen >> c & 1U) != 0) {
            return false;
        }
        seen |= std::uint64_t{1} << c;
    }
    return true;
}

}  // namespace analysis
