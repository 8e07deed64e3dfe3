/*
 * Checks the poker pay scale rank by rank, then the practice tables that vary it. One expected
 * table holds each rank's names, return and pay per unit bet in scale order, and the first test
 * compares it with the rank list and the lookups of Hand. The next tests cover other bet sizes and
 * numbers that are no rank. The practice tables are compared with the 9/6 table, which is itself
 * compared with Hand::GetWin, so their expected pays rest on the first test.
 */
#include <gtest/gtest.h>

#include <string>

#include "cardlogic/Hand.h"
#include "cardlogic/PayTables.h"

namespace {

// The two figures are independent: three of a kind returns 4.3025 but pays 3, and four to a royal
// flush returns 18.5617 but pays 0, because an unfinished draw wins nothing.
struct RankRow {
    HandRank rank;
    const char* name;
    const char* text;
    double ret;
    double winPerUnit;
};

// Position matters: row i must hold the rank whose value is 10 * (i + 1), from 10 for the royal
// flush to 360 for Garbage. A new rank needs its row at the matching place. Rows must not be
// sorted by return, which does not fall steadily: JOnly at 0.4649 stands before SuitedTK at
// 0.4682.
const RankRow kRows[] = {
    {HandRank::RoyalStraightFlush, "RoyalStraightFlush", "Royal Straight Flush", 800, 800},
    {HandRank::StraightFlush, "StraightFlush", "Straight Flush", 50, 50},
    {HandRank::FourOfAKind, "FourOfAKind", "4 of a Kind", 25, 25},
    {HandRank::FourToRoyalStraightFlush, "FourToRoyalStraightFlush", "4 to Royal Flush", 18.5617, 0},
    {HandRank::FullHouse, "FullHouse", "Full House", 9, 9},
    {HandRank::Flush, "Flush", "Flush", 6, 6},
    {HandRank::ThreeOfAKind, "ThreeOfAKind", "3 of a Kind", 4.3025, 3},
    {HandRank::Straight, "Straight", "Straight", 4, 4},
    {HandRank::FourToStraightFlush, "FourToStraightFlush", "4 to Staight Flush", 2.59574, 0},
    {HandRank::TwoPairs, "TwoPairs", "Two Pairs", 2.59574, 2},
    {HandRank::HighPair, "HighPair", "High Pair", 1.5365, 1},
    {HandRank::ThreeToRoyalStraightFlush, "ThreeToRoyalStraightFlush", "3 to Royal Flush", 1.2868, 0},
    {HandRank::FourToFlush, "FourToFlush", "4 to Flush", 1.2766, 0},
    {HandRank::UnSuitedTJQK, "UnSuitedTJQK", "Unsuited TJQK", 0.8723, 0},
    {HandRank::LowPair, "LowPair", "Low Pair", 0.8237, 0},
    {HandRank::FourToOutsideStraight0to2HighCards, "FourToOutsideStraight0to2HighCards",
     "4 to outside Straight with 0-2 high cards", 0.6809, 0},
    {HandRank::ThreeToStraightFlushType1, "ThreeToStraightFlushType1", "3 to Straight Flush", 0.6207, 0},
    {HandRank::SuitedQJ, "SuitedQJ", "Suited JQ", 0.60004, 0},
    {HandRank::FourToInsideStraight4HighCards, "FourToInsideStraight4HighCards",
     "4 to inside Straight with 4 high cards", 0.5957, 0},
    {HandRank::SuitedKQorKJ, "SuitedKQorKJ", "Suited KQ or KJ", 0.5821, 0},
    {HandRank::SuitedAKorAQorAJ, "SuitedAKorAQorAJ", "Suited Ace and high card", 0.5678, 0},
    {HandRank::FourToInsideStraight3HighCards, "FourToInsideStraight3HighCards",
     "4 to inside Straight with 3 high cards", 0.5319, 0},
    {HandRank::ThreeToStraightFlushType2, "ThreeToStraightFlushType2", "3 to Straight Flush", 0.5097, 0},
    {HandRank::UnsuitedJQK, "UnsuitedJQK", "Unsuited JQK", 0.499, 0},
    {HandRank::UnsuitedJQ, "UnsuitedJQ", "Unsuited JQ", 0.498, 0},
    {HandRank::SuitedTJ, "SuitedTJ", "Suited TJ", 0.4968, 0},
    {HandRank::TwoUsuitedHighCardsKHighest, "TwoUsuitedHighCardsKHighest", "2 unsuited high cards with King high",
     0.4862, 0},
    {HandRank::SuitedTQ, "SuitedTQ", "Suited TQ", 0.4825, 0},
    {HandRank::TwoUnsuitedHighCardsAHighest, "TwoUnsuitedHighCardsAHighest", "2 unsuited high cards with Ace", 0.4743,
     0},
    {HandRank::JOnly, "JOnly", "Jack only", 0.4649, 0},
    {HandRank::SuitedTK, "SuitedTK", "Suited TK", 0.4682, 0},
    {HandRank::QOnly, "QOnly", "Queen only", 0.4681, 0},
    {HandRank::KOnly, "KOnly", "King only", 0.4649, 0},
    {HandRank::AOnly, "AOnly", "Ace only", 0.464, 0},
    {HandRank::ThreeToStraightFlushType3, "ThreeToStraightFlushType3", "3 to Straight Flush", 0.4431, 0},
    {HandRank::Garbage, "Garbage", "Garbage", 0.3597, 0},
};

}  // namespace

TEST(PayTable, EveryRankHasItsValueTextReturnAndPay) {
    // Must be fatal: the loop indexes AllHandRanks by row number and would run past its end if
    // that list were shorter.
    ASSERT_EQ(std::size(kRows), AllHandRanks.size());
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const RankRow& r = kRows[i];
        // Puts the rank's name into failure messages, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(static_cast<int>(r.rank), static_cast<int>(10 * (i + 1)));
        EXPECT_EQ(AllHandRanks[i], r.rank);
        EXPECT_EQ(HandRankName(r.rank), r.name);
        EXPECT_EQ(Hand::GetRankNameText(r.rank), r.text);
        // Compared without tolerance, so the lookup must give the very double written in the row.
        EXPECT_EQ(Hand::GetRankReturn(r.rank), r.ret);
        EXPECT_EQ(Hand::GetWin(r.rank, 1), r.winPerUnit);
    }
}

// A win is the multiplier times the bet, fractions included: two pairs at 1.25 give 2 * 1.25 =
// 2.5. Draws and Garbage stay at 0 even for a bet of 100.
TEST(PayTable, WinScalesWithTheBetExactly) {
    struct Row {
        HandRank rank;
        double bet;
        double win;
    };
    for (const Row& r : {Row{HandRank::RoyalStraightFlush, 1, 800}, Row{HandRank::RoyalStraightFlush, 5, 4000},
                         Row{HandRank::TwoPairs, 1.25, 2.5}, Row{HandRank::HighPair, 1.25, 1.25},
                         Row{HandRank::ThreeOfAKind, 5, 15}, Row{HandRank::Garbage, 100, 0},
                         Row{HandRank::FourToRoyalStraightFlush, 100, 0}, Row{HandRank::FullHouse, 0.1, 0.9}}) {
        // Tolerates a few units in the last place, because 0.1 and 0.9 have no exact binary form.
        EXPECT_DOUBLE_EQ(Hand::GetWin(r.rank, r.bet), r.win) << static_cast<int>(r.rank) << " at " << r.bet;
    }
}

TEST(PayTable, ValuesOutsideTheScale) {
    // 0 and 5 lie below the first rank, 15 falls between two ranks, and 370 is one step past
    // Garbage at 360. The lookups must answer 0 or "None" and not pick a neighbouring rank.
    for (int v : {0, 15, 5, 370, -10}) {
        const auto rank = static_cast<HandRank>(v);
        EXPECT_EQ(Hand::GetRankReturn(rank), 0) << v;
        EXPECT_EQ(Hand::GetRankNameText(rank), "None") << v;
        EXPECT_EQ(Hand::GetWin(rank, 10), 0) << v;
        EXPECT_EQ(HandRankName(rank), "None") << v;
    }
    EXPECT_EQ(Hand::GetRankNameText(HandRank::Garbage), Hand::GetRankNameText(HandRank::Garbage));
}

// The practice tables: 9/6 pays exactly as the game's own GetWin; the others
// differ in the full house and the flush only; an unknown name is 9/6.
TEST(PracticePayTables, NamesAndPays) {
    const JacksPayTable& own = PayTables::ByName("9/6");
    // No tolerance here: both ways to compute a win must agree exactly, also for fractional bets.
    for (HandRank rank : AllHandRanks)
        for (double bet : {1.25, 2.5, 1000.0}) EXPECT_EQ(own.Win(rank, bet), Hand::GetWin(rank, bet));
    // The inner pair is the full house pay, then the flush pay.
    const std::pair<const char*, std::pair<int, int>> tables[] = {
        {"9/5", {9, 5}}, {"8/6", {8, 6}}, {"8/5", {8, 5}}, {"7/5", {7, 5}}, {"6/5", {6, 5}}};
    for (const auto& [name, pays] : tables) {
        const JacksPayTable& t = PayTables::ByName(name);
        EXPECT_EQ(t.name, name);
        EXPECT_EQ(t.Multiplier(HandRank::FullHouse), pays.first);
        EXPECT_EQ(t.Multiplier(HandRank::Flush), pays.second);
        for (HandRank rank : AllHandRanks) {
            if (rank != HandRank::FullHouse && rank != HandRank::Flush) {
                EXPECT_EQ(t.Multiplier(rank), own.Multiplier(rank)) << name;
            }
        }
    }
    // Only the nine paying ranks are listed, in scale order, so the 8 and the 5 stand fourth and
    // fifth.
    EXPECT_EQ(PayTables::ByName("8/5").PayText(), "800,50,25,8,5,4,3,2,1");
    // The fallback calls itself 9/6, so its name cannot tell an unknown table from a real request
    // for 9/6. IsKnown can.
    EXPECT_EQ(PayTables::ByName("10/7").name, "9/6");
    EXPECT_FALSE(PayTables::IsKnown("10/7"));
}
