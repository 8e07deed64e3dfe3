/*
 * Reduces a hand to a few facts (ascending numbers, one suit or not, groups of equal numbers, high
 * cards, closeness to a run) and ranks it from them. Analyze or AnalyzeSorted stores the numbers
 * and the suit flag, then Summarize derives the rest; one of them must run before a predicate or
 * rank is asked for. RankAfterDraw tests a final hand with a written-out chain, while
 * RankBeforeDraw picks a pattern list by card count and takes the first match.
 */
#include "cardlogic/HandAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace {

constexpr int kNoRun = 100000;  // larger than any real sum of gaps

// Gap between two ascending neighbours, or kNoRun. 64-bit: cards may carry any integers.
int Gap(int lower, int upper) {
    // 5 and 8 leave a gap of 2 and still count as near; 5 and 9 leave 3 and do not. Equal numbers
    // give -1, so a pair inside a hold breaks its run.
    const std::int64_t gap = static_cast<std::int64_t>(upper) - lower - 1;
    return (gap < 0 || gap > 2) ? kNoRun : static_cast<int>(gap);
}

int GapsOf(const int* numbers, std::size_t n) {
    int sum = 0;
    // The index runs from n - 1 down to 1, so zero or one number gives a sum of 0. For 2, 4, 5 the
    // sum is 0 + 1 = 1.
    for (std::size_t i = n; i-- > 1;) {
        const int gap = Gap(numbers[i - 1], numbers[i]);
        if (gap == kNoRun) return kNoRun;
        sum += gap;
    }
    return sum;
}

SequentialType SequentialOf(const int* numbers, std::size_t n) {
    // Two cards or fewer are never called a run, however close they are.
    if (n < 3) return SequentialType::None;
    int g = GapsOf(numbers, n);
    if (numbers[n - 1] == 14) {
        // The ace counted low: 1 in front of all the others.
        const int first = Gap(1, numbers[0]);
        // For 2, 3, 4, 5, 14 the high reading fails at 5 to 14, but the low one gives 0 + 0 = 0,
        // so the hand is a full run. The smaller sum wins, and kNoRun loses to a real sum.
        if (first != kNoRun) {
            const int rest = GapsOf(numbers, n - 1);
            if (rest != kNoRun) g = std::min(g, first + rest);
        }
    }
    // Near neighbours can still add up to too much: 2, 4, 6, 8 sums to 3 and is None, as is
    // kNoRun.
    switch (g) {
        case 0: return SequentialType::Full;
        case 1: return SequentialType::OneGap;
        case 2: return SequentialType::TwoGaps;
        default: return SequentialType::None;
    }
}

}  // namespace

void HandAnalysis::Analyze(const int* nums, const int* colors, int n) {
    mCount = n < 0 ? 0 : n;
    // An empty hand is not suited, but a single card is, since the loop below has nothing to
    // compare.
    mIsAllSuited = mCount > 0;
    for (int i = 1; i < mCount && mIsAllSuited; ++i) mIsAllSuited = colors[i] == colors[0];
    // Room for more than five numbers is made before Ordered() hands out the pointer that the loop
    // writes through.
    if (mCount > 5) mOrderedHeap.resize(static_cast<std::size_t>(mCount));
    int* o = Ordered();
    for (int i = 0; i < mCount; ++i) {
        // Insertion sort: hands are short; longer ones are rare.
        int k = i;
        const int v = nums[i];
        for (; k > 0 && o[k - 1] > v; --k) o[k] = o[k - 1];
        o[k] = v;
    }
    Summarize();
}

// The caller must pass ascending numbers and a suit flag for the same cards; neither is checked.
// Hand::GetBestHandsToHeld meets this by sorting the five cards once and passing subsequences of
// them.
void HandAnalysis::AnalyzeSorted(const int* sortedNums, int n, bool allSuited) {
    mCount = n < 0 ? 0 : n;
    mIsAllSuited = allSuited && mCount > 0;
    if (mCount > 5) mOrderedHeap.resize(static_cast<std::size_t>(mCount));
    int* o = Ordered();
    for (int i = 0; i < mCount; ++i) o[i] = sortedNums[i];
    Summarize();
}

// Needs the numbers in ascending order, because equal ones are found as neighbours. For 11, 11,
// 12, 12, 14 it finds three groups, sets bits 1 and 2 of mGroupSizes, counts two pairs and five
// high cards, and leaves 12 in mPairedNumber.
void HandAnalysis::Summarize() {
    const int* o = Ordered();
    mNumberGroups = 0;
    mGroupSizes = 0;
    mPairs = 0;
    mPairedNumber = 0;
    mHighCards = 0;
    for (int i = 0; i < mCount;) {
        int j = i + 1;
        while (j < mCount && o[j] == o[i]) ++j;
        const int size = j - i;
        ++mNumberGroups;
        // The limit keeps the shift within the width of a 32-bit unsigned; a larger group still
        // counts as a group but sets no bit.
        if (size < 32) mGroupSizes |= 1u << size;
        if (size == 2) {
            ++mPairs;
            // A later pair overwrites an earlier one, so with several pairs this holds the
            // highest. RankAfterDraw reads it only when there are four groups, which in five cards
            // means one pair.
            mPairedNumber = o[i];
        }
        if (o[i] > 10) mHighCards += size;
        i = j;
    }
    mSequentialType = SequentialOf(o, static_cast<std::size_t>(mCount));
}

bool HandAnalysis::ContainNumber(int num) const {
    const int* o = Ordered();
    for (int i = 0; i < mCount; ++i)
        if (o[i] == num) return true;
    return false;
}

// Expects ascending numbers and counts an ace only as 14. The result is kNoRun, not a true count,
// when two neighbours are equal or more than two numbers are absent between them.
int HandAnalysis::NumberOfGaps(std::span<const int> numbers) { return GapsOf(numbers.data(), numbers.size()); }

SequentialType HandAnalysis::IsSequential(std::span<const int> numbers) {
    return SequentialOf(numbers.data(), numbers.size());
}

// Means two cards with these two numbers, not a pair of equal ones; low must be the smaller, since
// the stored numbers ascend.
bool HandAnalysis::IsPairOf(int low, int high) const {
    return mCount == 2 && mOrderedInline[0] == low && mOrderedInline[1] == high;
}

bool HandAnalysis::IsSinglePair() const { return mCount == 2 && mNumberGroups == 1; }

// Made hands ---------------------------------------------------------------

bool HandAnalysis::IsStraight() const { return mCount == 5 && mSequentialType == SequentialType::Full; }
bool HandAnalysis::IsFlush() const { return mCount == 5 && mIsAllSuited; }

// Both numbers are needed: 2, 3, 4, 5, 14 is a straight with an ace but no king, and 9 to 13 has a
// king but no ace.
bool HandAnalysis::IsRoyalStraightFlash() const {
    return IsStraight() && IsFlush() && ContainNumber(14) && ContainNumber(13);
}

bool HandAnalysis::IsStraightFlash() const {
    return IsStraight() && IsFlush() && !(ContainNumber(14) && ContainNumber(13));
}

// Accepts the four cards alone or with a fifth, so it serves both the four-card and the five-card
// pattern lists.
bool HandAnalysis::IsFourOfAKind() const { return (mCount == 4 || mCount == 5) && HasGroupOf(4); }

// Five cards in two groups split 4 + 1 or 3 + 2; the group of three picks the second.
bool HandAnalysis::IsFullHouse() const { return mCount == 5 && mNumberGroups == 2 && HasGroupOf(3); }

bool HandAnalysis::Is3OfAKind() const { return mCount == 3 && mNumberGroups == 1; }

// Four cards in two groups may also be 3 + 1, which the pair count rules out.
bool HandAnalysis::IsTwoPairs() const { return mCount == 4 && mNumberGroups == 2 && mPairs == 2; }

bool HandAnalysis::IsHighPair() const { return IsSinglePair() && mOrderedInline[0] > 10; }
bool HandAnalysis::IsLowPair() const { return IsSinglePair() && mOrderedInline[0] <= 10; }

// Partial hands --------------------------------------------------------------

bool HandAnalysis::Is4ToRoyalStraightFlash() const { return Is4ToStraightFlush() && mOrderedInline[0] >= 10; }

// Four cards with at most one gap fit within five successive numbers, as 5, 6, 8, 9 do; two gaps
// would need six.
bool HandAnalysis::Is4ToStraightFlush() const {
    return mCount == 4 && mIsAllSuited &&
           (mSequentialType == SequentialType::Full || mSequentialType == SequentialType::OneGap);
}

bool HandAnalysis::IsThreeToRoyalStraitFlash() const {
    return mCount == 3 && mIsAllSuited && mSequentialType == SequentialType::TwoGaps && mOrderedInline[0] >= 10;
}

bool HandAnalysis::IsFourToFlush() const { return mCount == 4 && mIsAllSuited; }

bool HandAnalysis::IsUnsuitedTJQK() const {
    return mCount == 4 && !mIsAllSuited && mOrderedInline[0] == 10 && mSequentialType == SequentialType::Full;
}

// The limit of 12 keeps a free number at both ends. It turns away 10 to 13, which has its own
// test, and runs with an ace, such as 2, 3, 4, 14.
bool HandAnalysis::IsFourToOutsideStrait0to2HighCards() const {
    return mCount == 4 && mSequentialType == SequentialType::Full && mOrderedInline[3] <= 12;
}

bool HandAnalysis::IsThreeToStraightFlushType1() const {
    return mCount == 3 && mIsAllSuited && mSequentialType != SequentialType::None &&
           HighCards() >= static_cast<int>(mSequentialType) && mOrderedInline[0] >= 3;
}

bool HandAnalysis::IsSuitedQJ() const { return mIsAllSuited && IsPairOf(11, 12); }

// Only 11, 12, 13, 14 passes, and only a 10 can complete it.
bool HandAnalysis::IsFourToInsideStraitFourHighCards() const {
    return mCount == 4 && mSequentialType == SequentialType::Full && HighCards() == 4;
}

bool HandAnalysis::IsSuitedKQorKJ() const { return mIsAllSuited && (IsPairOf(11, 13) || IsPairOf(12, 13)); }

bool HandAnalysis::IsSuitedAKorAQorAJ() const {
    return mCount == 2 && mIsAllSuited && mOrderedInline[1] == 14 && mOrderedInline[0] >= 11 && mOrderedInline[0] <= 13;
}

// For example 9, 11, 12, 13, or 10, 11, 12, 14: one number is absent and three are above 10.
bool HandAnalysis::IsFourToInsideStraightThreeHighCard() const {
    return mCount == 4 && mSequentialType == SequentialType::OneGap && HighCards() == 3;
}

// Suited examples are 5, 6, 8 (one gap, no high card), 7, 9, 11 (two gaps, one high card) and 2,
// 3, 14 (an ace). The last clause takes 2, 3, 4, which Type1 refuses for its lowest card.
bool HandAnalysis::IsThreeToStraightFlushType2() const {
    if (mCount != 3 || !mIsAllSuited || mSequentialType == SequentialType::None) return false;
    const int h = HighCards();
    return (mSequentialType == SequentialType::OneGap && h == 0) ||
           (mSequentialType == SequentialType::TwoGaps && h == 1) || mOrderedInline[2] == 14 ||
           (mOrderedInline[0] == 2 && mOrderedInline[1] == 3 && mOrderedInline[2] == 4);
}

bool HandAnalysis::IsUnsuitedJQK() const {
    return mCount == 3 && !mIsAllSuited && mOrderedInline[0] == 11 && mOrderedInline[1] == 12 &&
           mOrderedInline[2] == 13;
}

bool HandAnalysis::IsUnSuitedJQ() const { return !mIsAllSuited && IsPairOf(11, 12); }
bool HandAnalysis::IsSuitedTJ() const { return mIsAllSuited && IsPairOf(10, 11); }

bool HandAnalysis::IsTwoUnsuitedHighCardsKingHigh() const {
    return mCount == 2 && !mIsAllSuited && mOrderedInline[1] == 13 &&
           (mOrderedInline[0] == 11 || mOrderedInline[0] == 12);
}

bool HandAnalysis::IsSuitedTQ() const { return mIsAllSuited && IsPairOf(10, 12); }

bool HandAnalysis::IsTwoUnsuitedHighCardsAceHigh() const {
    return mCount == 2 && !mIsAllSuited && mOrderedInline[1] == 14 && mOrderedInline[0] >= 11 &&
           mOrderedInline[0] <= 13;
}

bool HandAnalysis::IsJackOnly() const { return mCount == 1 && mOrderedInline[0] == 11; }
bool HandAnalysis::IsSuitedTK() const { return mIsAllSuited && IsPairOf(10, 13); }
bool HandAnalysis::IsQueenOnly() const { return mCount == 1 && mOrderedInline[0] == 12; }
bool HandAnalysis::IsKingOnly() const { return mCount == 1 && mOrderedInline[0] == 13; }
bool HandAnalysis::IsAceOnly() const { return mCount == 1 && mOrderedInline[0] == 14; }

// A highest number of 10 rules out high cards and also the ace, which is stored as 14 even when it
// counts low. 3, 5, 7 passes.
bool HandAnalysis::IsThreeToStraightFlushType3() const {
    return mCount == 3 && mIsAllSuited && mSequentialType == SequentialType::TwoGaps && mOrderedInline[2] <= 10;
}

// Ranks ----------------------------------------------------------------------

HandRank HandAnalysis::RankAfterDraw() const {
    // Expects five cards. A straight flush also passes the flush and straight tests, so the
    // stronger hands must be asked first.
    if (IsRoyalStraightFlash()) return HandRank::RoyalStraightFlush;
    if (IsStraightFlash()) return HandRank::StraightFlush;
    if (IsFourOfAKind()) return HandRank::FourOfAKind;
    if (IsFullHouse()) return HandRank::FullHouse;
    if (IsFlush()) return HandRank::Flush;
    if (IsStraight()) return HandRank::Straight;

    // The group counts now decide: three groups are 3 + 1 + 1 or 2 + 2 + 1, and four groups hold
    // exactly one pair, which pays from 11 up.
    if (mNumberGroups == 3 && HasGroupOf(3)) return HandRank::ThreeOfAKind;
    if (mNumberGroups == 3 && mPairs == 2) return HandRank::TwoPairs;
    if (mNumberGroups != 4) return HandRank::Garbage;
    return mPairs > 0 && mPairedNumber > 10 ? HandRank::HighPair : HandRank::Garbage;
}

namespace {
// One pattern of the strategy list: the test a hold must pass and its rank.
struct Pattern {
    bool (HandAnalysis::*test)() const;
    HandRank rank;
};
using H = HandAnalysis;
using R = HandRank;
constexpr Pattern kOneCard[] = {
    {&H::IsJackOnly, R::JOnly}, {&H::IsQueenOnly, R::QOnly}, {&H::IsKingOnly, R::KOnly}, {&H::IsAceOnly, R::AOnly}};
// No two of these tests accept the same cards, so here the order does not affect the result.
constexpr Pattern kTwoCards[] = {{&H::IsHighPair, R::HighPair},
                                 {&H::IsLowPair, R::LowPair},
                                 {&H::IsSuitedQJ, R::SuitedQJ},
                                 {&H::IsSuitedKQorKJ, R::SuitedKQorKJ},
                                 {&H::IsSuitedAKorAQorAJ, R::SuitedAKorAQorAJ},
                                 {&H::IsUnSuitedJQ, R::UnsuitedJQ},
                                 {&H::IsSuitedTJ, R::SuitedTJ},
                                 {&H::IsTwoUnsuitedHighCardsKingHigh, R::TwoUsuitedHighCardsKHighest},
                                 {&H::IsSuitedTQ, R::SuitedTQ},
                                 {&H::IsTwoUnsuitedHighCardsAceHigh, R::TwoUnsuitedHighCardsAHighest},
                                 {&H::IsSuitedTK, R::SuitedTK}};
// Order matters: suited 10, 12, 14 passes both IsThreeToRoyalStraitFlash and
// IsThreeToStraightFlushType2, and must get the earlier rank.
constexpr Pattern kThreeCards[] = {{&H::Is3OfAKind, R::ThreeOfAKind},
                                   {&H::IsThreeToRoyalStraitFlash, R::ThreeToRoyalStraightFlush},
                                   {&H::IsThreeToStraightFlushType1, R::ThreeToStraightFlushType1},
                                   {&H::IsThreeToStraightFlushType2, R::ThreeToStraightFlushType2},
                                   {&H::IsUnsuitedJQK, R::UnsuitedJQK},
                                   {&H::IsThreeToStraightFlushType3, R::ThreeToStraightFlushType3}};
// Suited 5, 6, 7, 8 passes the straight flush, flush and outside straight tests, so the more
// valuable patterns have to stand first.
constexpr Pattern kFourCards[] = {{&H::IsFourOfAKind, R::FourOfAKind},
                                  {&H::Is4ToRoyalStraightFlash, R::FourToRoyalStraightFlush},
                                  {&H::Is4ToStraightFlush, R::FourToStraightFlush},
                                  {&H::IsTwoPairs, R::TwoPairs},
                                  {&H::IsFourToFlush, R::FourToFlush},
                                  {&H::IsUnsuitedTJQK, R::UnSuitedTJQK},
                                  {&H::IsFourToOutsideStrait0to2HighCards, R::FourToOutsideStraight0to2HighCards},
                                  {&H::IsFourToInsideStraitFourHighCards, R::FourToInsideStraight4HighCards},
                                  {&H::IsFourToInsideStraightThreeHighCard, R::FourToInsideStraight3HighCards}};
// Five cards holding just three of a kind, two pairs or one pair match nothing here and come out
// as Garbage; those ranks are found through the smaller holds.
constexpr Pattern kFiveCards[] = {{&H::IsRoyalStraightFlash, R::RoyalStraightFlush},
                                  {&H::IsStraightFlash, R::StraightFlush},
                                  {&H::IsFourOfAKind, R::FourOfAKind},
                                  {&H::IsFullHouse, R::FullHouse},
                                  {&H::IsFlush, R::Flush},
                                  {&H::IsStraight, R::Straight}};
// The first pattern of a list that the hold passes; unrolled at compile time, so
// each test is called directly, as fast as the written-out chain of ifs.
template <const auto& kList, std::size_t... I>
HandRank FirstOf(const HandAnalysis& hold, std::index_sequence<I...>) {
    // The fold below stops at the first test that passes, after storing that pattern's rank;
    // Garbage remains if none does.
    HandRank rank = HandRank::Garbage;
    (void)(((hold.*kList[I].test)() ? (rank = kList[I].rank, true) : false) || ...);
    return rank;
}
template <const auto& kList>
HandRank FirstOf(const HandAnalysis& hold) {
    // Supplies one index per list entry, so a pattern added to a list is picked up without further
    // change.
    return FirstOf<kList>(hold, std::make_index_sequence<std::size(kList)>{});
}
// By card count: every pattern is tied to one count.
constexpr HandRank (*kByCount[])(const HandAnalysis&) = {
    nullptr, FirstOf<kOneCard>, FirstOf<kTwoCards>, FirstOf<kThreeCards>, FirstOf<kFourCards>, FirstOf<kFiveCards>};
}  // namespace

// The strategy list, best first, split by card count; within a count the order is the list's.
HandRank HandAnalysis::RankBeforeDraw() const {
    // The check guards the table lookup: slot 0 is null and the table ends at five cards.
    return mCount < 1 || mCount > 5 ? HandRank::Garbage : kByCount[mCount](*this);
}
