/*
 * Checks that the default pay table agrees with what the game itself pays, and that pay tables can
 * be read from comma-separated text. The text lists nine pays from the royal down to the high
 * pair; Garbage has no entry and pays 0. A failed parse must return false, name the problem in its
 * error text and leave the caller's table unchanged.
 */
#include <gtest/gtest.h>

#include "analysis/PayTable.h"
#include "cardlogic/Hand.h"

using analysis::FinalHand;
using analysis::PayTable;

TEST(PayTable, DefaultIsTheGamesOwnTable) {
    const std::pair<FinalHand, HandRank> pairs[] = {
        {FinalHand::RoyalStraightFlush, HandRank::RoyalStraightFlush},
        {FinalHand::StraightFlush, HandRank::StraightFlush},
        {FinalHand::FourOfAKind, HandRank::FourOfAKind},
        {FinalHand::FullHouse, HandRank::FullHouse},
        {FinalHand::Flush, HandRank::Flush},
        {FinalHand::Straight, HandRank::Straight},
        {FinalHand::ThreeOfAKind, HandRank::ThreeOfAKind},
        {FinalHand::TwoPairs, HandRank::TwoPairs},
        {FinalHand::HighPair, HandRank::HighPair},
        {FinalHand::Garbage, HandRank::Garbage},
    };
    PayTable table;
    for (auto [hand, rank] : pairs) {
        // Compared at a bet of one unit, so the game's win is the pay itself.
        EXPECT_EQ(static_cast<double>(table.Pay(hand)), Hand::GetWin(rank, 1)) << analysis::FinalHandName(hand);
        // Both sides must also use the same names, since both identify hands by them.
        EXPECT_EQ(analysis::FinalHandName(hand), HandRankName(rank));
    }
    EXPECT_EQ(table.ToString(), "800,50,25,9,6,4,3,2,1");
}

TEST(PayTable, ParsesOtherJacksOrBetterTables) {
    PayTable table;
    std::string error;
    ASSERT_TRUE(PayTable::Parse("800,50,25,8,5,4,3,2,1", table, error)) << error;
    EXPECT_EQ(table.Pay(FinalHand::FullHouse), 8);
    EXPECT_EQ(table.Pay(FinalHand::Flush), 5);
    EXPECT_EQ(table.Pay(FinalHand::Garbage), 0);
    // Spaces around numbers are accepted. This is the default table times five, so pays are not
    // tied to a single coin.
    ASSERT_TRUE(PayTable::Parse(" 4000, 250,125,45,30,20,15,10,5 ", table, error)) << error;
    EXPECT_EQ(table.Pay(FinalHand::RoyalStraightFlush), 4000);
}

TEST(PayTable, RejectsBadTablesNamingTheToken) {
    // Wrong counts are reported as such, other faults by quoting the token. An empty text reads as
    // one empty token.
    const std::pair<const char*, const char*> cases[] = {
        {"800,50,25,9,6,4,3,2", "got 8"},         {"800,50,25,9,6,4,3,2,1,0", "more than 9"},
        {"800,50,x5,9,6,4,3,2,1", "'x5'"},        {"800,50,25,9,6,4,3,2,-1", "'-1'"},
        {"800,50,25,9,6,4,3,2,1.5", "'1.5'"},     {"800,,25,9,6,4,3,2,1", "''"},
        {"100001,50,25,9,6,4,3,2,1", "'100001'"}, {"", "''"},
    };
    for (auto [text, fragment] : cases) {
        // Each case gets a fresh default table, so the comparison below does not depend on earlier
        // cases.
        PayTable table;
        std::string error;
        EXPECT_FALSE(PayTable::Parse(text, table, error)) << text;
        EXPECT_NE(error.find(fragment), std::string::npos) << text << " -> " << error;
        EXPECT_EQ(table, PayTable()) << "a failed parse leaves the table alone";
    }
}
