/*
 * Builds a card's element name from its number and suit.
 */
#include "platform/CardDecks.h"

namespace engine {

std::string DeckElementName(int num, int color) {
    // The empty first entry lets suits 1 to 4 index directly.
    static const char* suits[] = {"", "club", "diamond", "heart", "spade"};
    static const char* courts[] = {"jack", "queen", "king"};
    if (num < 2 || num > 14 || color < 1 || color > 4) return {};
    // 12 picks courts[1], so 12 with color 3 gives "queen_heart"; the ace, 14, becomes "1".
    const std::string rank = num == 14 ? "1" : (num >= 11 ? courts[num - 11] : std::to_string(num));
    return rank + "_" + suits[color];
}

}  // namespace engine
