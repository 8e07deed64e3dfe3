/*
 * Covers the Hand class: ranking a finished hand, spotting sequences, the cached analysis and the
 * behaviour as a list of shared cards. Adding or removing cards does not update the analysis, so
 * tests that read predicates or the sequence type call InitilzeMembers after each change.
 * GetHandRankBeforeDraw and GetHandRankAfterDraw are called without that step. Copies of a hand
 * share their card objects, which the list test follows through pointers and use counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestCards.h"
#include "cardlogic/Hand.h"

namespace {

struct FinalCase {
    const char* cards;
    HandRank rank;
};

void PrintTo(const FinalCase& c, std::ostream* os) { *os << "[" << c.cards << "]"; }

class FinalRank : public testing::TestWithParam<FinalCase> {};

// Mixed suits spread over c, d, h, s so that no number list is accidentally a flush.
Hand Numbers(const std::vector<int>& nums) {
    Hand hand;
    int color = 1;
    for (int n : nums) {
        hand.Add(MakeCard(n, color));
        // Steps through 1, 2, 3, 4 and back to 1. A list of five numbers thus repeats only the
        // first suit, and lists of two to five numbers are never all in one suit.
        color = color % 4 + 1;
    }
    return hand;
}

}  // namespace

TEST_P(FinalRank, Evaluates) {
    const Hand hand = H(GetParam().cards);
    EXPECT_EQ(hand.GetHandRankAfterDraw(), GetParam().rank) << GetParam().cards;
}

// Card order is irrelevant, as the two royal rows show. An ace may stand below the two or above
// the king, but "Qc Kd Ah 2s 3c" does not wrap around and is Garbage. Only made hands count after
// the draw: a pair of tens is Garbage and not LowPair, and "Ks 3s 4s 5s 6s" is a Flush although
// four of its cards also run in sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalRank,
    testing::Values(
        FinalCase{"Th Jh Qh Kh Ah", HandRank::RoyalStraightFlush},
        FinalCase{"Ah Kh Th Qh Jh", HandRank::RoyalStraightFlush}, FinalCase{"As 2s 3s 4s 5s", HandRank::StraightFlush},
        FinalCase{"9d Td Jd Qd Kd", HandRank::StraightFlush}, FinalCase{"Ac 2d 3h 4s 5c", HandRank::Straight},
        FinalCase{"Tc Jd Qh Ks Ac", HandRank::Straight}, FinalCase{"Qc Kd Ah 2s 3c", HandRank::Garbage},
        FinalCase{"Ac Ad Ah As 2c", HandRank::FourOfAKind}, FinalCase{"Kc Kd Kh 5s 5c", HandRank::FullHouse},
        FinalCase{"5c 5d 5h Ks 2c", HandRank::ThreeOfAKind}, FinalCase{"Jc Jd 3h 3s 9c", HandRank::TwoPairs},
        FinalCase{"Jc Jd 3h 5s 9c", HandRank::HighPair}, FinalCase{"Ac 7d 3h Ah 9c", HandRank::HighPair},
        FinalCase{"Tc Td 3h 5s 9c", HandRank::Garbage}, FinalCase{"2c 7d 9h Js Kc", HandRank::Garbage},
        FinalCase{"2s 7s 9s Js Ks", HandRank::Flush}, FinalCase{"Ks 3s 4s 5s 6s", HandRank::Flush}));

TEST(Hand, SequentialTypeOfNumbers) {
    struct Row {
        std::vector<int> nums;
        SequentialType type;
    };
    // For three or more distinct numbers the type follows from the span minus the count. {2, 5, 6}
    // spans 5 places for 3 cards, which is two gaps, while {2, 6, 7} spans 6 and leaves three, so
    // None. An ace is tried as 1 as well: {14, 4, 3} becomes 1, 3, 4 with one gap. Repeated
    // numbers and fewer than three cards give None.
    const std::vector<Row> rows = {
        {{2, 3, 4}, SequentialType::Full},
        {{2, 3, 5}, SequentialType::OneGap},
        {{2, 4, 6}, SequentialType::TwoGaps},
        {{2, 5, 6}, SequentialType::TwoGaps},
        {{2, 6, 7}, SequentialType::None},
        {{2, 4, 6, 8}, SequentialType::None},
        {{2, 3, 3}, SequentialType::None},
        {{2, 3}, SequentialType::None},
        {{13, 14}, SequentialType::None},
        {{10, 11, 14}, SequentialType::TwoGaps},
        {{2, 3, 14}, SequentialType::Full},
        {{14, 4, 3}, SequentialType::OneGap},
        {{13, 14, 2}, SequentialType::None},
        {{10, 11, 12, 13, 14}, SequentialType::Full},
        {{14, 2, 3, 4, 5}, SequentialType::Full},
        {{}, SequentialType::None},
        {{7}, SequentialType::None},
    };
    for (const Row& r : rows) {
        const Hand hand = Numbers(r.nums);
        hand.InitilzeMembers();
        EXPECT_EQ(hand.GetSequentialType(), r.type) << testing::PrintToString(r.nums);
    }
}

TEST(Hand, PredicatesCountCardsExactly) {
    const Hand trips = H("5c 5d 5h Ks 2c");
    trips.InitilzeMembers();
    // The predicate wants exactly three cards. The same five cards do rank as ThreeOfAKind after
    // the draw, so the final ranking cannot rest on this predicate alone.
    EXPECT_FALSE(trips.Is3OfAKind());
    const Hand kings = H("Kc Kd 5h 7s 2c");
    kings.InitilzeMembers();
    EXPECT_FALSE(kings.IsHighPair());
    const Hand threeCards = H("5c 5d 5h");
    threeCards.InitilzeMembers();
    EXPECT_TRUE(threeCards.Is3OfAKind());
    const Hand fourAces = H("Ac Ad Ah As");
    fourAces.InitilzeMembers();
    EXPECT_TRUE(fourAces.IsFourOfAKind());
    // Four equal cards must not be read as two pairs of the same number.
    EXPECT_FALSE(fourAces.IsTwoPairs());
}

TEST(Hand, SuitedAndOrderedAnalysis) {
    Hand hand;
    hand.InitilzeMembers();
    // An empty hand counts as not suited, while the single card added below counts as suited.
    EXPECT_FALSE(hand.IsAllSuited());
    EXPECT_TRUE(hand.NumberOrdered().empty());

    hand.Add(C("Kd"));
    hand.InitilzeMembers();
    EXPECT_TRUE(hand.IsAllSuited());

    hand.AddRange(Cards("Ad 3d Kd"));
    hand.InitilzeMembers();
    EXPECT_TRUE(hand.IsAllSuited());
    // The ordered list is ascending and keeps duplicates, so both kings appear. That gives three
    // number groups (3, 13 and 14) and three high cards, because each king is counted.
    EXPECT_EQ(std::vector<int>(hand.NumberOrdered().begin(), hand.NumberOrdered().end()),
              (std::vector<int>{3, 13, 13, 14}));
    EXPECT_EQ(hand.Analysis().NumberGroups(), 3);
    EXPECT_EQ(hand.Analysis().HighCards(), 3);
}

TEST(Hand, AnalysisStaysStaleUntilInitilzeMembers) {
    Hand hand = H("Jc Jd");
    hand.InitilzeMembers();
    EXPECT_TRUE(hand.IsHighPair());
    hand.Add(C("2h"));
    EXPECT_TRUE(hand.IsHighPair());  // cache of the two-card hand
    hand.InitilzeMembers();
    EXPECT_FALSE(hand.IsHighPair());
    // The rank operations refresh it themselves.
    hand.RemoveAt(2);
    // At this point the cache still describes the three-card hand, so getting HighPair shows that
    // the call worked from the current cards.
    EXPECT_EQ(hand.GetHandRankBeforeDraw(), HandRank::HighPair);
}

TEST(Hand, ListBehaviour) {
    const auto cards = Cards("2c 3d 4h 5s 6c 7d 8h");
    Hand hand;
    for (const auto& c : cards) hand.Add(c);  // beyond five cards the storage grows
    ASSERT_EQ(hand.Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(hand.At(i).get(), cards[static_cast<std::size_t>(i)].get());
    EXPECT_THROW(hand.At(7), std::out_of_range);
    EXPECT_THROW(hand.At(-1), std::out_of_range);
    hand.RemoveAt(0);
    // Later cards move down after a removal, so the second call at index 0 takes the 3d and not
    // the 4h.
    hand.RemoveAt(0);
    EXPECT_EQ(Short(hand), "4h 5s 6c 7d 8h");
    EXPECT_TRUE(hand.ContainNumber(8));
    EXPECT_FALSE(hand.ContainNumber(2));
    // Only the local list still owns the 2c, so the hand must not keep a stale pointer in a slot
    // it no longer uses.
    EXPECT_EQ(cards[0].use_count(), 1);  // a removed card is released
    const Hand copy = hand;
    EXPECT_EQ(copy[0].get(), hand[0].get());
    hand.Clear();
    EXPECT_EQ(hand.Count(), 0);
    EXPECT_EQ(copy.Count(), 5);
    // One owner is the local list and the other is the copy. Clearing the first hand released its
    // own share and left the copy with five cards.
    EXPECT_EQ(cards[6].use_count(), 2);
    EXPECT_EQ(copy.GetHandRankAfterDraw(), HandRank::Straight);
}

TEST(Hand, RankOfLargeHandDoesNotFail) {
    // Eight cards in sequence are still Garbage: no best five are picked from a larger hand. The
    // call has to cope with the size instead of throwing.
    Hand hand(Cards("2c 3d 4h 5s 6c 7d 8h 9s"));
    EXPECT_EQ(hand.GetHandRankBeforeDraw(), HandRank::Garbage);
    EXPECT_EQ(hand.GetHandRankAfterDraw(), HandRank::Garbage);
}

TEST(Hand, ToStringWritesNumberDashSuit) {
    EXPECT_EQ(Hand().ToString(), "Empty");
    EXPECT_EQ(H("Qd").ToString(), "12-D");
    EXPECT_EQ(H("As Th 2c").ToString(), "14-S,10-H,2-C");
    // Numbers are written as digits without face letters, so a joker appears as 100 with its
    // stored suit C.
    EXPECT_EQ(Hand({MakeCard(CardNum::Joker, CardColor::C)}).ToString(), "100-C");
}
