#pragma once

#include <array>
#include <span>
#include <vector>

#include "cardlogic/HandRank.h"
#include "cardlogic/SequentialType.h"

// The analysis of a hand's numbers and suits that every rank test reads, and
// the tests themselves. Hand keeps one as its cache; the hold advisor also
// runs it on bare numbers so that it can rank 32 holds without copying cards.
class HandAnalysis {
public:
    HandAnalysis() = default;

    // Recomputes everything from n cards given by their numbers and suits.
    void Analyze(const int* nums, const int* colors, int n);
    // Same, for numbers already in ascending order and the suited flag known.
    void AnalyzeSorted(const int* sortedNums, int n, bool allSuited);

    // Number of distinct numbers (groups by number).
    int NumberGroups() const { return mNumberGroups; }
    bool IsAllSuited() const { return mIsAllSuited; }
    std::span<const int> NumberOrdered() const { return {Ordered(), static_cast<std::size_t>(mCount)}; }
    SequentialType GetSequentialType() const { return mSequentialType; }
    bool ContainNumber(int num) const;
    // Cards numbered above 10.
    int HighCards() const { return mHighCards; }

    // Sum of the gaps between neighbours of an ascending list; 100000 when a
    // number repeats or a single gap exceeds two.
    static int NumberOfGaps(std::span<const int> numbers);
    // Ace high or low, whichever gives the tighter run.
    static SequentialType IsSequential(std::span<const int> numbers);

    bool IsRoyalStraightFlash() const;
    bool IsStraightFlash() const;
    bool IsFourOfAKind() const;
    bool IsFullHouse() const;
    bool IsFlush() const;
    bool IsStraight() const;
    bool Is3OfAKind() const;
    bool IsTwoPairs() const;
    bool IsHighPair() const;
    bool IsLowPair() const;

    bool Is4ToRoyalStraightFlash() const;
    bool Is4ToStraightFlush() const;
    bool IsThreeToRoyalStraitFlash() const;
    bool IsFourToFlush() const;
    bool IsUnsuitedTJQK() const;
    bool IsFourToOutsideStrait0to2HighCards() const;
    bool IsThreeToStraightFlushType1() const;
    bool IsSuitedQJ() const;
    bool IsFourToInsideStraitFourHighCards() const;
    bool IsSuitedKQorKJ() const;
    bool IsSuitedAKorAQorAJ() const;
    bool IsFourToInsideStraightThreeHighCard() const;
    bool IsThreeToStraightFlushType2() const;
    bool IsUnsuitedJQK() const;
    bool IsUnSuitedJQ() const;
    bool IsSuitedTJ() const;
    bool IsTwoUnsuitedHighCardsKingHigh() const;
    bool IsSuitedTQ() const;
    bool IsTwoUnsuitedHighCardsAceHigh() const;
    bool IsJackOnly() const;
    bool IsSuitedTK() const;
    bool IsQueenOnly() const;
    bool IsKingOnly() const;
    bool IsAceOnly() const;
    bool IsThreeToStraightFlushType3() const;

    // The paying rank of five final cards.
    HandRank RankAfterDraw() const;
    // The first pattern of the strategy list that matches, else Garbage.
    HandRank RankBeforeDraw() const;

private:
    const int* Ordered() const { return mCount <= 5 ? mOrderedInline.data() : mOrderedHeap.data(); }
    int* Ordered() { return mCount <= 5 ? mOrderedInline.data() : mOrderedHeap.data(); }
    void Summarize();                        // groups, high cards and run from the ordered numbers
    bool IsPairOf(int low, int high) const;  // exactly two cards, numbered low and high
    bool IsSinglePair() const;               // exactly two cards of one number
    bool HasGroupOf(int size) const { return size < 32 && (mGroupSizes & (1u << size)) != 0; }

    int mCount = 0;
    // Groups by number, kept as what is read of them: how many, which sizes
    // occur, how many pairs and the number of the (last) pair.
    int mNumberGroups = 0;
    unsigned mGroupSizes = 0;  // bit k set when some number occurs k times
    int mPairs = 0;
    int mPairedNumber = 0;
    int mHighCards = 0;
    bool mIsAllSuited = false;
    SequentialType mSequentialType = SequentialType::None;
    // Ascending, repeats kept, ace as 14; inline up to five cards.
    std::array<int, 5> mOrderedInline{};
    std::vector<int> mOrderedHeap;
};
