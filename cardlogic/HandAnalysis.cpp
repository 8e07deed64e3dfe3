#include "cardlogic/HandAnalysis.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kNoRun = 100000;  // larger than any real sum of gaps

void AddToGroups(SmallVector<HandAnalysis::Group, 5>& groups, int value)
{
    for (auto& g : groups) {
        if (g.Value == value) {
            ++g.Count;
            return;
        }
    }
    groups.push_back({value, 1});
}

}  // namespace

void HandAnalysis::Analyze(const int* nums, const int* colors, int n)
{
    mCount = n < 0 ? 0 : n;
    mGroupColors.clear();
    mGroupNumbers.clear();
    mNumberOrdered.clear();
    for (int i = 0; i < mCount; ++i) AddToGroups(mGroupColors, colors[i]);
    for (int i = 0; i < mCount; ++i) AddToGroups(mGroupNumbers, nums[i]);
    for (int i = 0; i < mCount; ++i) {
        // Insertion sort: hands are short.
        mNumberOrdered.push_back(nums[i]);
        for (std::size_t k = mNumberOrdered.size() - 1; k > 0 && mNumberOrdered[k - 1] > mNumberOrdered[k]; --k)
            std::swap(mNumberOrdered[k - 1], mNumberOrdered[k]);
    }
    mSequentialType = IsSequential(NumberOrdered());
    mIsAllSuited = mGroupColors.size() == 1;
}

bool HandAnalysis::ContainNumber(int num) const
{
    for (const auto& g : mGroupNumbers)
        if (g.Value == num) return true;
    return false;
}

int HandAnalysis::HighCards() const
{
    int h = 0;
    for (int v : mNumberOrdered)
        if (v > 10) ++h;
    return h;
}

int HandAnalysis::NumberOfGaps(std::span<const int> numbers)
{
    int sum = 0;
    for (std::size_t i = numbers.size(); i-- > 1;) {
        // 64-bit: cards may carry any integers.
        const std::int64_t gap = static_cast<std::int64_t>(numbers[i]) - numbers[i - 1] - 1;
        if (gap < 0 || gap > 2) return kNoRun;
        sum += static_cast<int>(gap);
    }
    return sum;
}

SequentialType HandAnalysis::IsSequential(std::span<const int> numbers)
{
    const std::size_t n = numbers.size();
    if (n < 3) return SequentialType::None;
    int g = NumberOfGaps(numbers);
    if (numbers[n - 1] == 14) {
        // The ace may also count low, in front of the others.
        SmallVector<int, 5> low;
        low.reserve(n);
        low.push_back(1);
        for (std::size_t i = 0; i + 1 < n; ++i) low.push_back(numbers[i]);
        g = std::min(g, NumberOfGaps({low.data(), low.size()}));
    }
    switch (g) {
    case 0: return SequentialType::Full;
    case 1: return SequentialType::OneGap;
    case 2: return SequentialType::TwoGaps;
    default: return SequentialType::None;
    }
}

bool HandAnalysis::IsPairOf(int low, int high) const
{
    return mCount == 2 && mNumberOrdered[0] == low && mNumberOrdered[1] == high;
}

bool HandAnalysis::IsSinglePair() const { return mCount == 2 && mGroupNumbers.size() == 1; }

// Made hands ---------------------------------------------------------------

bool HandAnalysis::IsStraight() const { return mCount == 5 && mSequentialType == SequentialType::Full; }
bool HandAnalysis::IsFlush() const { return mCount == 5 && mIsAllSuited; }

bool HandAnalysis::IsRoyalStraightFlash() const
{
    return IsStraight() && IsFlush() && ContainNumber(14) && ContainNumber(13);
}

bool HandAnalysis::IsStraightFlash() const
{
    return IsStraight() && IsFlush() && !(ContainNumber(14) && ContainNumber(13));
}

bool HandAnalysis::IsFourOfAKind() const
{
    if (mCount != 4 && mCount != 5) return false;
    for (const auto& g : mGroupNumbers)
        if (g.Count == 4) return true;
    return false;
}

bool HandAnalysis::IsFullHouse() const
{
    return mCount == 5 && mGroupNumbers.size() == 2 &&
           (mGroupNumbers[0].Count == 3 || mGroupNumbers[1].Count == 3);
}

bool HandAnalysis::Is3OfAKind() const { return mCount == 3 && mGroupNumbers.size() == 1; }

bool HandAnalysis::IsTwoPairs() const
{
    return mCount == 4 && mGroupNumbers.size() == 2 && mGroupNumbers[0].Count == 2 &&
           mGroupNumbers[1].Count == 2;
}

bool HandAnalysis::IsHighPair() const { return IsSinglePair() && mGroupNumbers[0].Value > 10; }
bool HandAnalysis::IsLowPair() const { return IsSinglePair() && mGroupNumbers[0].Value <= 10; }

// Partial hands --------------------------------------------------------------

bool HandAnalysis::Is4ToRoyalStraightFlash() const
{
    return Is4ToStraightFlush() && mNumberOrdered[0] >= 10;
}

bool HandAnalysis::Is4ToStraightFlush() const
{
    return mCount == 4 && mIsAllSuited &&
           (mSequentialType == SequentialType::Full || mSequentialType == SequentialType::OneGap);
}

bool HandAnalysis::IsThreeToRoyalStraitFlash() const
{
    return mCount == 3 && mIsAllSuited && mSequentialType == SequentialType::TwoGaps && mNumberOrdered[0] >= 10;
}

bool HandAnalysis::IsFourToFlush() const { return mCount == 4 && mIsAllSuited; }

bool HandAnalysis::IsUnsuitedTJQK() const
{
    return mCount == 4 && !mIsAllSuited && mNumberOrdered[0] == 10 && mSequentialType == SequentialType::Full;
}

bool HandAnalysis::IsFourToOutsideStrait0to2HighCards() const
{
    return mCount == 4 && mSequentialType == SequentialType::Full && mNumberOrdered[3] <= 12;
}

bool HandAnalysis::IsThreeToStraightFlushType1() const
{
    return mCount == 3 && mIsAllSuited && mSequentialType != SequentialType::None &&
           HighCards() >= static_cast<int>(mSequentialType) && mNumberOrdered[0] >= 3;
}

bool HandAnalysis::IsSuitedQJ() const { return mIsAllSuited && IsPairOf(11, 12); }

bool HandAnalysis::IsFourToInsideStraitFourHighCards() const
{
    return mCount == 4 && mSequentialType == SequentialType::Full && HighCards() == 4;
}

bool HandAnalysis::IsSuitedKQorKJ() const { return mIsAllSuited && (IsPairOf(11, 13) || IsPairOf(12, 13)); }

bool HandAnalysis::IsSuitedAKorAQorAJ() const
{
    return mCount == 2 && mIsAllSuited && mNumberOrdered[1] == 14 && mNumberOrdered[0] >= 11 &&
           mNumberOrdered[0] <= 13;
}

bool HandAnalysis::IsFourToInsideStraightThreeHighCard() const
{
    return mCount == 4 && mSequentialType == SequentialType::OneGap && HighCards() == 3;
}

bool HandAnalysis::IsThreeToStraightFlushType2() const
{
    if (mCount != 3 || !mIsAllSuited || mSequentialType == SequentialType::None) return false;
    const int h = HighCards();
    return (mSequentialType == SequentialType::OneGap && h == 0) ||
           (mSequentialType == SequentialType::TwoGaps && h == 1) || mNumberOrdered[2] == 14 ||
           (mNumberOrdered[0] == 2 && mNumberOrdered[1] == 3 && mNumberOrdered[2] == 4);
}

bool HandAnalysis::IsUnsuitedJQK() const
{
    return mCount == 3 && !mIsAllSuited && mNumberOrdered[0] == 11 && mNumberOrdered[1] == 12 &&
           mNumberOrdered[2] == 13;
}

bool HandAnalysis::IsUnSuitedJQ() const { return !mIsAllSuited && IsPairOf(11, 12); }
bool HandAnalysis::IsSuitedTJ() const { return mIsAllSuited && IsPairOf(10, 11); }

bool HandAnalysis::IsTwoUnsuitedHighCardsKingHigh() const
{
    return mCount == 2 && !mIsAllSuited && mNumberOrdered[1] == 13 &&
           (mNumberOrdered[0] == 11 || mNumberOrdered[0] == 12);
}

bool HandAnalysis::IsSuitedTQ() const { return mIsAllSuited && IsPairOf(10, 12); }

bool HandAnalysis::IsTwoUnsuitedHighCardsAceHigh() const
{
    return mCount == 2 && !mIsAllSuited && mNumberOrdered[1] == 14 && mNumberOrdered[0] >= 11 &&
           mNumberOrdered[0] <= 13;
}

bool HandAnalysis::IsJackOnly() const { return mCount == 1 && mNumberOrdered[0] == 11; }
bool HandAnalysis::IsSuitedTK() const { return mIsAllSuited && IsPairOf(10, 13); }
bool HandAnalysis::IsQueenOnly() const { return mCount == 1 && mNumberOrdered[0] == 12; }
bool HandAnalysis::IsKingOnly() const { return mCount == 1 && mNumberOrdered[0] == 13; }
bool HandAnalysis::IsAceOnly() const { return mCount == 1 && mNumberOrdered[0] == 14; }

bool HandAnalysis::IsThreeToStraightFlushType3() const
{
    return mCount == 3 && mIsAllSuited && mSequentialType == SequentialType::TwoGaps && mNumberOrdered[2] <= 10;
}

// Ranks ----------------------------------------------------------------------

HandRank HandAnalysis::RankAfterDraw() const
{
    if (IsRoyalStraightFlash()) return HandRank::RoyalStraightFlush;
    if (IsStraightFlash()) return HandRank::StraightFlush;
    if (IsFourOfAKind()) return HandRank::FourOfAKind;
    if (IsFullHouse()) return HandRank::FullHouse;
    if (IsFlush()) return HandRank::Flush;
    if (IsStraight()) return HandRank::Straight;

    const std::size_t distinct = mGroupNumbers.size();
    int triples = 0;
    int pairs = 0;
    int pairedNumber = 0;
    for (const auto& g : mGroupNumbers) {
        if (g.Count == 3) ++triples;
        if (g.Count == 2) {
            ++pairs;
            pairedNumber = g.Value;
        }
    }
    if (distinct == 3 && triples == 1) return HandRank::ThreeOfAKind;
    if (distinct == 3 && pairs == 2) return HandRank::TwoPairs;
    if (distinct != 4) return HandRank::Garbage;
    return pairedNumber > 10 ? HandRank::HighPair : HandRank::Garbage;
}

HandRank HandAnalysis::RankBeforeDraw() const
{
    if (IsRoyalStraightFlash()) return HandRank::RoyalStraightFlush;
    if (IsStraightFlash()) return HandRank::StraightFlush;
    if (IsFourOfAKind()) return HandRank::FourOfAKind;
    if (Is4ToRoyalStraightFlash()) return HandRank::FourToRoyalStraightFlush;
    if (IsFullHouse()) return HandRank::FullHouse;
    if (IsFlush()) return HandRank::Flush;
    if (Is3OfAKind()) return HandRank::ThreeOfAKind;
    if (IsStraight()) return HandRank::Straight;
    if (Is4ToStraightFlush()) return HandRank::FourToStraightFlush;
    if (IsTwoPairs()) return HandRank::TwoPairs;
    if (IsHighPair()) return HandRank::HighPair;
    if (IsThreeToRoyalStraitFlash()) return HandRank::ThreeToRoyalStraightFlush;
    if (IsFourToFlush()) return HandRank::FourToFlush;
    if (IsUnsuitedTJQK()) return HandRank::UnSuitedTJQK;
    if (IsLowPair()) return HandRank::LowPair;
    if (IsFourToOutsideStrait0to2HighCards()) return HandRank::FourToOutsideStraight0to2HighCards;
    if (IsThreeToStraightFlushType1()) return HandRank::ThreeToStraightFlushType1;
    if (IsSuitedQJ()) return HandRank::SuitedQJ;
    if (IsFourToInsideStraitFourHighCards()) return HandRank::FourToInsideStraight4HighCards;
    if (IsSuitedKQorKJ()) return HandRank::SuitedKQorKJ;
    if (IsSuitedAKorAQorAJ()) return HandRank::SuitedAKorAQorAJ;
    if (IsFourToInsideStraightThreeHighCard()) return HandRank::FourToInsideStraight3HighCards;
    if (IsThreeToStraightFlushType2()) return HandRank::ThreeToStraightFlushType2;
    if (IsUnsuitedJQK()) return HandRank::UnsuitedJQK;
    if (IsUnSuitedJQ()) return HandRank::UnsuitedJQ;
    if (IsSuitedTJ()) return HandRank::SuitedTJ;
    if (IsTwoUnsuitedHighCardsKingHigh()) return HandRank::TwoUsuitedHighCardsKHighest;
    if (IsSuitedTQ()) return HandRank::SuitedTQ;
    if (IsTwoUnsuitedHighCardsAceHigh()) return HandRank::TwoUnsuitedHighCardsAHighest;
    if (IsJackOnly()) return HandRank::JOnly;
    if (IsSuitedTK()) return HandRank::SuitedTK;
    if (IsQueenOnly()) return HandRank::QOnly;
    if (IsKingOnly()) return HandRank::KOnly;
    if (IsAceOnly()) return HandRank::AOnly;
    if (IsThreeToStraightFlushType3()) return HandRank::ThreeToStraightFlushType3;
    return HandRank::Garbage;
}
