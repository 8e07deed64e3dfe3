/*
 * Checks how the coach judges a dealt hand: the best hold, the rank and value of each hold and
 * what the difference costs at a given bet. A hold is a mask whose bit p keeps the card in slot p.
 * Ranks are compared with those of the card logic for the same cards.
 */
#include <gtest/gtest.h>

#include "CoachFixture.h"
#include "analysis/EvText.h"
#include "cardlogic/Hand.h"

namespace coach {
namespace {

using testing::Deal;
using testing::SharedCoach;

// Codes count ranks and suits from 0, while MakeCard is given ranks from 2 and suits from 1; an
// ace, rank 12, becomes 14.
Hand HandOf(const DealtCodes& codes, std::uint8_t mask) {
    Hand hand;
    for (int p = 0; p < 5; ++p)
        if ((mask >> p & 1U) != 0) {
            const auto code = codes[static_cast<std::size_t>(p)];
            hand.Add(MakeCard(analysis::CardCode::Rank(code) + 2, analysis::CardCode::Suit(code) + 1));
        }
    return hand;
}

TEST(Coach, JudgesAWeakHoldAgainstTheBest) {
    // Three to a straight flush against the lone king.
    const DealtCodes dealt = Deal("Js Qs Ks 2h 7d");
    const Judgement j = SharedCoach().Judge(dealt, 0b00100);
    EXPECT_EQ(j.bestHold, 0b00111);
    EXPECT_FALSE(j.IsBest());
    EXPECT_EQ(j.heldRank, HandRank::KOnly);
    EXPECT_EQ(j.bestRank, HandRank::ThreeToStraightFlushType1);
    // The values match the analyzer's six-decimal figures for this deal.
    EXPECT_EQ(analysis::EvText(j.bestValue, 6), "1.532840");
    EXPECT_EQ(analysis::EvText(j.holdValue, 6), "0.435511");
    EXPECT_NEAR(j.Cost(2.5), (j.BestEv() - j.HoldEv()) * 2.5, 1e-12);
}

TEST(Coach, ATieWithTheBestIsABestHold) {
    // Four of a kind: holding the kicker too changes nothing.
    const DealtCodes dealt = Deal("Tc Td Th Ts 2c");
    const Judgement five = SharedCoach().Judge(dealt, 0b11111);
    EXPECT_TRUE(five.IsBest());
    EXPECT_EQ(five.bestHold, 0b01111);  // fewer cards first
    // Tied holds must have exactly equal values, or a large bet would turn a rounding difference
    // into a cost.
    EXPECT_EQ(five.Cost(1000), 0.0);
}

TEST(Coach, RanksAreTheCardLogicsRanks) {
    const DealtCodes dealt = Deal("Ah Kh 9c 9d 3s");
    for (unsigned mask = 0; mask < 32; ++mask) {
        const auto m = static_cast<std::uint8_t>(mask);
        EXPECT_EQ(SharedCoach().Rank(dealt, m), HandOf(dealt, m).GetHandRankBeforeDraw()) << mask;
    }
}

TEST(Coach, BuiltOffTheCallingThread) {
    CoachBuilder builder;
    const Coach& coach = builder.Wait();
    // Ready must hand out the very object Wait returned, not another build of it.
    EXPECT_EQ(builder.Ready(), &coach);
    EXPECT_EQ(coach.Judge(Deal("Js Qs Ks 2h 7d"), 0b00111).IsBest(), true);
}

}  // namespace
}  // namespace coach
