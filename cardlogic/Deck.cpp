/*
 * Moves cards between three lists of shared references: Initilize puts the full set in mInDeck,
 * Shuffle reorders it, and PullXTopCards takes from its front. A new deck holds nothing, so
 * Initilize has to run before the first pull. A pulled card in the returned hand and in the
 * off-deck list is the same object.
 */
#include "cardlogic/Deck.h"

#include <stdexcept>
#include <string>

#include "cardlogic/MyExtentions.h"

Deck::Deck(bool hasJockers) : mHasJockers(hasJockers) {}

void Deck::Initilize() {
    mOffDeckHidden.clear();
    mOffDeckShown.clear();
    mInDeck.clear();
    mInDeck.reserve(54);
    for (int num = static_cast<int>(CardNum::Two); num <= static_cast<int>(CardNum::Ace); ++num)
        for (int color = static_cast<int>(CardColor::C); color <= static_cast<int>(CardColor::S); ++color)
            mInDeck.push_back(MakeCard(num, color));
    if (mHasJockers) {
        // Two distinct objects that look alike.
        mInDeck.push_back(MakeCard(CardNum::Joker, CardColor::C));
        mInDeck.push_back(MakeCard(CardNum::Joker, CardColor::C));
    }
    mTotalCardsInDeck = static_cast<int>(mInDeck.size());
}

void Deck::Shuffle() { MyExtentions::Shuffle(mInDeck); }

Hand Deck::PullXTopCards(int count, bool toshown) {
    if (count < 0 || static_cast<std::size_t>(count) > mInDeck.size())
        throw std::out_of_range("PullXTopCards: asked for " + std::to_string(count) + " cards, " +
                                std::to_string(mInDeck.size()) + " left");
    // The range is copied twice before the erase, which invalidates last and drops the cards from
    // the deck.
    const auto last = mInDeck.begin() + count;
    Hand hand(mInDeck.begin(), last);
    auto& target = toshown ? mOffDeckShown : mOffDeckHidden;
    target.insert(target.end(), mInDeck.begin(), last);
    mInDeck.erase(mInDeck.begin(), last);
    return hand;
}
