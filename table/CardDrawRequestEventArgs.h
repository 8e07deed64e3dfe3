#pragma once
// The two values of a card request as one record (the table binds the event's
// arguments directly and does not use it).

#include "cardlogic/Card.h"

class CardDrawRequestEventArgs {
public:
    CardDrawRequestEventArgs(int position, CardRef card) : mPosition(position), mCard(std::move(card)) {}
    int Position() const { return mPosition; }
    const CardRef& Card() const { return mCard; }

private:
    int mPosition;
    CardRef mCard;
};
