#pragma once

#include <cstdint>
#include <vector>

#include "cardlogic/Card.h"
#include "cardlogic/Hand.h"

// A deck of shared cards. InDeck()[0] is the top. The three lists belong to the
// deck for its whole life; only their contents change.
class Deck {
public:
    explicit Deck(bool hasJockers);

    // Empties all three lists and refills InDeck in fixed order: numbers 2..14
    // with suits C, D, H, S each, then two jokers (100, C) if HasJockers.
    void Initilize();
    // Shuffles InDeck in place with the calling thread's generator.
    void Shuffle();
    // Refills and shuffles the deck of hand `hand` (0, 1, ...) of a game dealt
    // from `seed`: the same order on every machine, so a game can be replayed
    // from its seed and holds alone. The thread's generator is not touched.
    void ShuffleForHand(std::uint32_t seed, int hand);
    // Moves the top count cards to OffDeckShown (toshown) or OffDeckHidden and
    // returns them, top card first. Throws std::out_of_range, changing nothing,
    // when count is negative or exceeds the cards left.
    Hand PullXTopCards(int count, bool toshown);

    std::vector<CardRef>& InDeck() { return mInDeck; }
    const std::vector<CardRef>& InDeck() const { return mInDeck; }
    std::vector<CardRef>& OffDeckShown() { return mOffDeckShown; }
    const std::vector<CardRef>& OffDeckShown() const { return mOffDeckShown; }
    std::vector<CardRef>& OffDeckHidden() { return mOffDeckHidden; }
    const std::vector<CardRef>& OffDeckHidden() const { return mOffDeckHidden; }
    bool HasJockers() const { return mHasJockers; }
    // Cards the last Initilize put in (52, or 54 with jokers); 0 before it.
    int TotalCardsInDeck() const { return mTotalCardsInDeck; }

private:
    std::vector<CardRef> mInDeck;
    std::vector<CardRef> mOffDeckShown;
    std::vector<CardRef> mOffDeckHidden;
    bool mHasJockers;  // fixed at construction
    int mTotalCardsInDeck = 0;
};
