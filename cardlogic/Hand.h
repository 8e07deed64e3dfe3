#pragma once

// Hand: a list of shared card references plus the analysis every rank test
// reads. A hand never owns its cards; the deck, other hands and the screens
// hold the same Card objects.
//
// Typical use:
//   Hand dealt = deck.PullXTopCards(5, true);
//   HandRank before = dealt.GetHandRankBeforeDraw();      // strategy rank of a hold (0..5 cards)
//   auto advice = dealt.GetBestHandsToHeld();             // [(rank, hold)], best first, last is (Garbage, empty)
//   HandRank paid = finalFive.GetHandRankAfterDraw();     // pay rank of five final cards
//   double win = Hand::GetWin(paid, bet);
//
// The predicates (IsFlush, IsSuitedQJ, ...) read a cache that only
// InitilzeMembers() refreshes; the two rank operations run it first. After
// changing the cards, call InitilzeMembers() before asking a predicate.
// The cache makes const hands unsafe to rank from two threads at once.

#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cardlogic/Card.h"
#include "cardlogic/HandAnalysis.h"
#include "cardlogic/HandRank.h"
#include "cardlogic/SequentialType.h"
#include "cardlogic/SmallVector.h"

class Hand {
public:
    using value_type = CardRef;
    using iterator = CardRef*;
    using const_iterator = const CardRef*;

    Hand() = default;
    Hand(std::initializer_list<CardRef> cards);
    explicit Hand(const std::vector<CardRef>& cards);
    template <class It>
    Hand(It first, It last) {
        for (; first != last; ++first) Add(*first);
    }

    // List behaviour; cards keep the order in which they were added.
    void Add(CardRef card) { mCards.push_back(std::move(card)); }
    template <class Range>
    void AddRange(const Range& cards) {
        for (const auto& c : cards) Add(c);
    }
    void RemoveAt(int index);
    void Clear() { mCards.clear(); }
    int Count() const { return static_cast<int>(mCards.size()); }
    std::size_t size() const { return mCards.size(); }
    bool empty() const { return mCards.empty(); }
    void push_back(CardRef card) { Add(std::move(card)); }
    // Unchecked, like a vector's []; At() throws std::out_of_range.
    CardRef& operator[](std::size_t index) { return mCards[index]; }
    const CardRef& operator[](std::size_t index) const { return mCards[index]; }
    const CardRef& At(int index) const;
    iterator begin() { return mCards.begin(); }
    iterator end() { return mCards.end(); }
    const_iterator begin() const { return mCards.begin(); }
    const_iterator end() const { return mCards.end(); }

    // Recomputes the analysis from the current cards.
    void InitilzeMembers() const;
    // Read-only views of the analysis (as of the last InitilzeMembers).
    SequentialType GetSequentialType() const { return mAnalysis.GetSequentialType(); }
    bool IsAllSuited() const { return mAnalysis.IsAllSuited(); }
    std::span<const int> NumberOrdered() const { return mAnalysis.NumberOrdered(); }
    const HandAnalysis& Analysis() const { return mAnalysis; }

    bool ContainNumber(int num) const;

    // Made hands; each describes the cards exactly, with their exact count.
    bool IsRoyalStraightFlash() const { return mAnalysis.IsRoyalStraightFlash(); }
    bool IsStraightFlash() const { return mAnalysis.IsStraightFlash(); }
    bool IsFourOfAKind() const { return mAnalysis.IsFourOfAKind(); }
    bool IsFullHouse() const { return mAnalysis.IsFullHouse(); }
    bool IsFlush() const { return mAnalysis.IsFlush(); }
    bool IsStraight() const { return mAnalysis.IsStraight(); }
    bool Is3OfAKind() const { return mAnalysis.Is3OfAKind(); }
    bool IsTwoPairs() const { return mAnalysis.IsTwoPairs(); }
    bool IsHighPair() const { return mAnalysis.IsHighPair(); }
    bool IsLowPair() const { return mAnalysis.IsLowPair(); }

    // Partial hands of the strategy list.
    bool Is4ToRoyalStraightFlash() const { return mAnalysis.Is4ToRoyalStraightFlash(); }
    bool Is4ToStraightFlush() const { return mAnalysis.Is4ToStraightFlush(); }
    bool IsThreeToRoyalStraitFlash() const { return mAnalysis.IsThreeToRoyalStraitFlash(); }
    bool IsFourToFlush() const { return mAnalysis.IsFourToFlush(); }
    bool IsUnsuitedTJQK() const { return mAnalysis.IsUnsuitedTJQK(); }
    bool IsFourToOutsideStrait0to2HighCards() const { return mAnalysis.IsFourToOutsideStrait0to2HighCards(); }
    bool IsThreeToStraightFlushType1() const { return mAnalysis.IsThreeToStraightFlushType1(); }
    bool IsSuitedQJ() const { return mAnalysis.IsSuitedQJ(); }
    bool IsFourToInsideStraitFourHighCards() const { return mAnalysis.IsFourToInsideStraitFourHighCards(); }
    bool IsSuitedKQorKJ() const { return mAnalysis.IsSuitedKQorKJ(); }
    bool IsSuitedAKorAQorAJ() const { return mAnalysis.IsSuitedAKorAQorAJ(); }
    bool IsFourToInsideStraightThreeHighCard() const { return mAnalysis.IsFourToInsideStraightThreeHighCard(); }
    bool IsThreeToStraightFlushType2() const { return mAnalysis.IsThreeToStraightFlushType2(); }
    bool IsUnsuitedJQK() const { return mAnalysis.IsUnsuitedJQK(); }
    bool IsUnSuitedJQ() const { return mAnalysis.IsUnSuitedJQ(); }
    bool IsSuitedTJ() const { return mAnalysis.IsSuitedTJ(); }
    bool IsTwoUnsuitedHighCardsKingHigh() const { return mAnalysis.IsTwoUnsuitedHighCardsKingHigh(); }
    bool IsSuitedTQ() const { return mAnalysis.IsSuitedTQ(); }
    bool IsTwoUnsuitedHighCardsAceHigh() const { return mAnalysis.IsTwoUnsuitedHighCardsAceHigh(); }
    bool IsJackOnly() const { return mAnalysis.IsJackOnly(); }
    bool IsSuitedTK() const { return mAnalysis.IsSuitedTK(); }
    bool IsQueenOnly() const { return mAnalysis.IsQueenOnly(); }
    bool IsKingOnly() const { return mAnalysis.IsKingOnly(); }
    bool IsAceOnly() const { return mAnalysis.IsAceOnly(); }
    bool IsThreeToStraightFlushType3() const { return mAnalysis.IsThreeToStraightFlushType3(); }

    // Pay rank of the five final cards: one of the ten paying-or-Garbage ranks.
    HandRank GetHandRankAfterDraw() const;
    // Strategy rank of 0 to 5 held cards.
    HandRank GetHandRankBeforeDraw() const;

    // The 32 holds of the first five cards: smaller holds first, then by
    // position list; cards in dealt order. Throws std::out_of_range below five cards.
    std::vector<Hand> GetAllDrawOptionalHands() const;
    // One hold per strategy rank found among the 32 (the earliest in the order
    // above), sorted best first; the last entry is always (Garbage, empty hand).
    // Each hold's analysis is up to date. Throws std::out_of_range below five cards.
    std::vector<std::pair<HandRank, Hand>> GetBestHandsToHeld() const;

    // The strategy list's verdict on a hold of the dealt five: weak when the
    // hold's rank is not the best rank, or when the best is to draw five and
    // cards are held. A hold of the best rank is right whatever its cards.
    static bool IsWeakHold(HandRank bestRank, HandRank heldRank, int heldCount);
    // The same for the cards at the positions of heldMask (bit p: position p)
    // of this dealt hand. Throws std::out_of_range below five cards.
    bool IsWeakHold(unsigned heldMask) const;

    // "14-S,10-H,2-C", or "Empty".
    std::string ToString() const;

    // Coins credited for a final hand at the given bet (9/6 table, royal 800 at any bet).
    static double GetWin(HandRank rank, double bet);
    // Expected return per unit bet of holding a hand of this rank; 0 for other values.
    static double GetRankReturn(HandRank rank);
    // Display text of the rank; "None" for other values.
    static std::string GetRankNameText(HandRank rank);

    // Subset positions of option i (0..31) of GetAllDrawOptionalHands, as a bit mask.
    static unsigned OptionMask(int index);

private:
    SmallVector<CardRef, 5> mCards;
    mutable HandAnalysis mAnalysis;
};
