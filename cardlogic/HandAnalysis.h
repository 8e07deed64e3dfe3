#pragma once

#include <span>

#include "cardlogic/HandRank.h"
#include "cardlogic/SequentialType.h"
#include "cardlogic/SmallVector.h"

// The analysis of a hand's numbers and suits that every rank test reads, and
// the tests themselves. Hand keeps one as its cache; the hold advisor also
// runs it on bare numbers so that it can rank 32 holds without copying cards.
class HandAnalysis {
public:
    struct Group {
        int Value = 0;  // the number or suit
        int Count = 0;  // how many cards have it
    };

    HandAnalysis() = default;

    // Recomputes everything from n cards given by their numbers and suits.
    void Analyze(const int* nums, const int* colors, int n);

    int CardCount() const { return mCount; }
    std::span<const Group> GroupNumbers() const { return {mGroupNumbers.data(), mGroupNumbers.size()}; }
    std::span<const Group> GroupColors() const { return {mGroupColors.data(), mGroupColors.size()}; }
    bool IsAllSuited() const { return mIsAllSuited; }
    std::span<const int> NumberOrdered() const { return {mNumberOrdered.data(), mNumberOrdered.size()}; }
    SequentialType GetSequentialType() const { return mSequentialType; }
    bool ContainNumber(int num) const;
    // Cards numbered above 10.
    int HighCards() const;

    static int NumberOfGaps(std::span<const int> numbers);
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
    bool IsPairOf(int low, int high) const;  // exactly two cards, numbered low and high
    bool IsSinglePair() const;               // exactly two cards of one number

    int mCount = 0;
    SmallVector<Group, 5> mGroupNumbers;  // in order of first appearance
    SmallVector<Group, 5> mGroupColors;   // in order of first appearance
    bool mIsAllSuited = false;
    SmallVector<int, 5> mNumberOrdered;   // ascending, repeats kept, ace as 14
    SequentialType mSequentialType = SequentialType::None;
};
