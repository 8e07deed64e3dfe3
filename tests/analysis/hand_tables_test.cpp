/*
 * Checks the precomputed hand tables against sources that do not depend on them: the card logic's
 * own ranking, the known number of each poker hand, and binomial counts of the possible draws.
 * Hands are arrays of card codes from 0 to 51 in ascending order, which SubsetIndex turns into a
 * table index. Most checks read the shared tables; the last test also builds tables with one and
 * with seven threads and compares them.
 */
#include <gtest/gtest.h>

#include <array>

#include "Deals.h"
#include "analysis/SubsetIndex.h"
#include "cardlogic/HandAnalysis.h"

using analysis::FinalHand;
using analysis::HandTables;
using analysis::SubsetIndex;

namespace {

// Reduces the card logic's ranks to the ten final hands. Ranks without a case, such as those for
// unfinished draws, fall to Garbage, so a new paying rank needs its own case here or it shows up
// as mismatches.
FinalHand FromRank(HandRank rank) {
    switch (rank) {
        case HandRank::RoyalStraightFlush: return FinalHand::RoyalStraightFlush;
        case HandRank::StraightFlush: return FinalHand::StraightFlush;
        case HandRank::FourOfAKind: return FinalHand::FourOfAKind;
        case HandRank::FullHouse: return FinalHand::FullHouse;
        case HandRank::Flush: return FinalHand::Flush;
        case HandRank::Straight: return FinalHand::Straight;
        case HandRank::ThreeOfAKind: return FinalHand::ThreeOfAKind;
        case HandRank::TwoPairs: return FinalHand::TwoPairs;
        case HandRank::HighPair: return FinalHand::HighPair;
        default: return FinalHand::Garbage;
    }
}

}  // namespace

TEST(HandTables, EveryHandIsCategorisedAsTheCardLogicPaysIt) {
    const HandTables& tables = SharedTables();
    std::array<std::uint8_t, 5> c{};
    std::uint32_t mismatches = 0;
    // Each inner card stays below the one outside it, so c is strictly ascending and each of the
    // 2,598,960 hands comes up once. The starting values leave room for the lower cards.
    for (c[4] = 4; c[4] < 52; ++c[4])
        for (c[3] = 3; c[3] < c[4]; ++c[3])
            for (c[2] = 2; c[2] < c[3]; ++c[2])
                for (c[1] = 1; c[1] < c[2]; ++c[1])
                    for (c[0] = 0; c[0] < c[1]; ++c[0]) {
                        int nums[5], colors[5];
                        for (int i = 0; i < 5; ++i) {
                            // A code is four times the rank plus the suit, both from zero, while
                            // the card logic counts ranks from 2 and suits from 1. Code 38 gives 9
                            // + 2 = 11, a jack, and 2 + 1 = 3, hearts.
                            nums[i] = (c[static_cast<std::size_t>(i)] >> 2) + 2;
                            colors[i] = (c[static_cast<std::size_t>(i)] & 3) + 1;
                        }
                        HandAnalysis analysis;
                        analysis.Analyze(nums, colors, 5);
                        FinalHand expected = FromRank(analysis.RankAfterDraw());
                        std::uint32_t index = SubsetIndex::Of(c.data(), 5);
                        // The table entry and the direct classifier are both checked. Mismatches
                        // are counted so that a broken rule gives one failure and not a message
                        // per hand.
                        if (tables.Five(index) != expected || HandTables::Classify(c.data()) != expected) ++mismatches;
                    }
    EXPECT_EQ(mismatches, 0U);
}

TEST(HandTables, TheWholeDeckHoldsTheKnownNumberOfEachHand) {
    // Of the 1,098,240 one-pair hands, 337,920 are jacks or better. The other 760,320 pay nothing
    // and join the 1,302,540 hands without a pair, which makes 2,062,860 for Garbage.
    const std::array<std::uint32_t, 10> expected = {4, 36, 624, 3744, 5108, 10200, 54912, 123552, 337920, 2062860};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(SharedTables().Zero()[k], expected[k]) << k;
}

TEST(HandTables, FourToARoyalCountsItsFortyEightCompletions) {
    // A K Q J of spades: the ten of spades, eight more spades, three other
    // tens, twelve pairing cards, and 24 cards that make nothing.
    const std::uint8_t cards[] = {analysis::CardCode::Make(9, 3), analysis::CardCode::Make(10, 3),
                                  analysis::CardCode::Make(11, 3), analysis::CardCode::Make(12, 3)};
    // Ranks count from zero here, so 9 is the jack and 12 the ace, and the four codes are already
    // ascending.
    const auto& counts = SharedTables().Four(SubsetIndex::Of(cards, 4));
    EXPECT_EQ(counts[static_cast<std::size_t>(FinalHand::RoyalStraightFlush)], 1);
    EXPECT_EQ(counts[static_cast<std::size_t>(FinalHand::Flush)], 8);
    EXPECT_EQ(counts[static_cast<std::size_t>(FinalHand::Straight)], 3);
    EXPECT_EQ(counts[static_cast<std::size_t>(FinalHand::HighPair)], 12);
    EXPECT_EQ(counts[static_cast<std::size_t>(FinalHand::Garbage)], 24);
}

// The expected sums are the ways to fill a hand from all cards not held: 48, then C(49,2) = 1176,
// C(50,3) = 19600 and C(51,4) = 249900. Discards are not excluded, because a table entry is found
// from the held cards alone.
TEST(HandTables, EverySubsetSumsToItsCompletionsAndThreadsChangeNothing) {
    const HandTables& shared = SharedTables();
    const HandTables single(1);
    const HandTables many(7);
    // Adds in 64 bits whatever the width of the stored counts.
    auto sum = [](const auto& counts) {
        std::uint64_t s = 0;
        for (auto v : counts) s += v;
        return s;
    };
    for (std::uint32_t i = 0; i < SubsetIndex::Count(4); ++i) {
        ASSERT_EQ(sum(shared.Four(i)), 48U) << i;
        ASSERT_EQ(single.Four(i), many.Four(i)) << i;
        ASSERT_EQ(single.Four(i), shared.Four(i)) << i;
    }
    for (std::uint32_t i = 0; i < SubsetIndex::Count(3); ++i) {
        ASSERT_EQ(sum(shared.Three(i)), 1176U) << i;
        ASSERT_EQ(single.Three(i), many.Three(i)) << i;
    }
    for (std::uint32_t i = 0; i < SubsetIndex::Count(2); ++i) ASSERT_EQ(sum(shared.Two(i)), 19600U) << i;
    for (std::uint32_t i = 0; i < SubsetIndex::Count(1); ++i) ASSERT_EQ(sum(shared.One(i)), 249900U) << i;
    for (std::uint32_t i = 0; i < SubsetIndex::Count(5); ++i) ASSERT_EQ(single.Five(i), many.Five(i)) << i;
}
