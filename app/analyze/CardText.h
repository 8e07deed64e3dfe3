#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cardlogic/Card.h"
#include "cardlogic/Hand.h"

// Card text: a rank (2-9, T or 10, J, Q, K, A) then a suit (c, d, h, s or the
// suit symbols), letters in either case; cards separated by spaces or commas.
class CardText {
public:
    // The cards in the order written. Throws InputError naming the bad token
    // for an unknown rank or suit or a duplicate card. Cards come from one
    // shared set of 52, so parsing allocates nothing per card.
    static std::vector<CardRef> Parse(std::string_view text);
    // Parse and check the count: between min and max cards, inclusive.
    static std::vector<CardRef> ParseCount(std::string_view text, int min, int max);

    // "Ts", "Ah", "2c".
    static std::string Format(const Card& card);
    // Cards separated by one space.
    static std::string Format(const Hand& hand);

    // A token quoted for a message: control bytes and broken UTF-8 escaped, long tokens cut.
    static std::string Quote(std::string_view token);
};
