#pragma once

#include <memory>

#include "cardlogic/CardColor.h"
#include "cardlogic/CardNum.h"

// An immutable playing card. Cards are shared: the deck, hands and screens all
// hold references (CardRef) to the same objects.
class Card {
public:
    // No checks: a card built with values off the tables gets a CardOrder
    // outside 0..51, which must not be used to index the card pictures.
    Card(int num, int color);

    int Num() const { return mNum; }
    ::CardNum CardNum() const { return static_cast<::CardNum>(mNum); }
    int Color() const { return mColor; }
    ::CardColor CardColor() const { return static_cast<::CardColor>(mColor); }
    // Index into the 53 card pictures (0..51 faces, 52 the back).
    int CardOrder() const { return mCardOrder; }

private:
    int mNum;
    int mColor;
    int mCardOrder;
};

using CardRef = std::shared_ptr<const Card>;

inline CardRef MakeCard(int num, int color) { return std::make_shared<const Card>(num, color); }
inline CardRef MakeCard(CardNum num, CardColor color) {
    return std::make_shared<const Card>(static_cast<int>(num), static_cast<int>(color));
}
