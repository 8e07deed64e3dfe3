/*
 * Builds the cards in a fixed order, shuffles them and deals from the front of the list, filing
 * what was dealt as shown or hidden. The constructor leaves the lists empty, so Initilize or
 * ShuffleForHand normally comes before the first pull, while Shuffle only reorders the cards still
 * in the deck.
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

void Deck::ShuffleForHand(std::uint32_t seed, int hand) {
    // Shuffling from the fixed order keeps the result repeatable; starting from leftover cards
    // would let earlier pulls change it.
    Initilize();
    // One generator per hand, from the game's seed and the hand's number mixed
    // (a multiply by an odd constant spreads neighbouring numbers apart).
    const std::uint64_t mixed = ((std::uint64_t{seed} << 32) | static_cast<std::uint32_t>(hand)) *
                                0x9E3779B97F4A7C15ull;
    // The high half of the product is folded onto the low half, because the generator is given 32
    // bits.
    MyExtentions::Random rng(static_cast<std::uint32_t>(mixed >> 32) ^ static_cast<std::uint32_t>(mixed));
    MyExtentions::Shuffle(mInDeck, rng);
}

Hand Deck::PullXTopCards(int count, bool toshown) {
    if (count < 0 || static_cast<std::size_t>(count) > mInDeck.size())
        throw std::out_of_range("PullXTopCards: asked for " + std::to_string(count) + " cards, " +
                                std::to_string(mInDeck.size()) + " left");
    const auto last = mInDeck.begin() + count;
    Hand hand(mInDeck.begin(), last);
    auto& target = toshown ? mOffDeckShown : mOffDeckHidden;
    // Both copies are made before the erase, which removes these cards and invalidates last.
    target.insert(target.end(), mInDeck.begin(), last);
    mInDeck.erase(mInDeck.begin(), last);
    return hand;
}
