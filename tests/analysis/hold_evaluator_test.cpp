/*
 * Checks the hold evaluator against a slow enumeration that deals out each possible draw and
 * classifies the result. A hold is a five-bit mask in which bit p keeps the card at dealt position
 * p, so 0 discards everything and 31 keeps the hand. The evaluator's totals are scaled to a common
 * number of draws, which lets different holds be compared as integers; the enumeration's are not,
 * so the test scales them first. Further tests pin down known values, ties, card order and refused
 * input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Deals.h"

using analysis::DealtCodes;
using analysis::FinalHand;
using analysis::HandTables;
using analysis::HoldEvaluator;
using analysis::HoldOptions;
using analysis::PayTable;

namespace {

// Every draw of every hold, one by one: the pay total of a hold, and its final
// hands.
struct Enumerated {
    // Sum of pays over the draws, not yet scaled.
    std::int64_t total = 0;
    std::array<std::int64_t, analysis::kFinalHandCount> finals{};
};

// Builds the result without the evaluator: splits the deal into held cards and the remaining deck,
// walks through each combination of replacements, and classifies the finished hands. Holding all
// five leaves one empty draw, so the hand itself is counted once.
Enumerated Enumerate(const DealtCodes& dealt, std::uint8_t hold, const PayTable& pay) {
    std::vector<std::uint8_t> held;
    for (int p = 0; p < 5; ++p)
        if ((hold >> p & 1) != 0) held.push_back(dealt[static_cast<std::size_t>(p)]);
    std::vector<std::uint8_t> rest;
    // All five dealt cards are left out, not just the held ones, because a discard cannot be drawn
    // again. That leaves 47.
    for (std::uint8_t c = 0; c < 52; ++c)
        if (std::find(dealt.begin(), dealt.end(), c) == dealt.end()) rest.push_back(c);
    const int need = 5 - static_cast<int>(held.size());
    Enumerated out;
    std::vector<int> pick(static_cast<std::size_t>(need));
    // The first combination is 0, 1, 2 and so on; pick stays strictly ascending from here on.
    for (int i = 0; i < need; ++i) pick[static_cast<std::size_t>(i)] = i;
    while (true) {
        std::array<std::uint8_t, 5> hand{};
        std::size_t n = 0;
        for (auto c : held) hand[n++] = c;
        for (int i : pick) hand[n++] = rest[static_cast<std::size_t>(i)];
        // Held and drawn cards are mixed, so the hand is put in ascending code order before it is
        // classified.
        std::sort(hand.begin(), hand.end());
        FinalHand f = HandTables::Classify(hand.data());
        out.total += pay.Pay(f);
        ++out.finals[static_cast<std::size_t>(f)];
        // Finds the rightmost index that can still move; index i tops out at 47 - need + i. With
        // two cards to draw, {0, 46} has its second index at the top, so the first moves and the
        // next pick is {1, 2}. The walk ends after {45, 46}, or at once when need is 0.
        int i = need - 1;
        while (i >= 0 && pick[static_cast<std::size_t>(i)] == 47 - need + i) --i;
        if (i < 0) break;
        ++pick[static_cast<std::size_t>(i)];
        // The indexes after the moved one restart directly behind it, so no combination is skipped
        // or repeated.
        for (int j = i + 1; j < need; ++j)
            pick[static_cast<std::size_t>(j)] = pick[static_cast<std::size_t>(j - 1)] + 1;
    }
    return out;
}

// Returns every hold that shares the highest total. The holds come in HoldOptions order, which the
// expected lists in the tests have to follow.
std::vector<std::uint8_t> BestHolds(const HoldEvaluator::Totals& totals) {
    std::int64_t best = *std::max_element(totals.begin(), totals.end());
    std::vector<std::uint8_t> holds;
    for (int option = 0; option < HoldOptions::kCount; ++option)
        if (totals[HoldOptions::At(option)] == best) holds.push_back(HoldOptions::At(option));
    return holds;
}

}  // namespace

TEST(HoldEvaluator, MatchesDrawByDrawEnumerationExactly) {
    const char* deals[] = {
        "As Ks Qs Js Ts",  // dealt royal
        "Ac Ad Ah As 2c",  // four of a kind
        "Tc Td Jh Qs Kc",  // T-T-J-Q-K
        "2s 7d 9c 4h 5d",  // nothing to hold
        "Qs Qd Js Jd 5c",  // two pairs
        "9c Ts Js Qs Ks",  // straight with four to a royal
        "3h 3d 3c 7s 9s",  // three of a kind
        "Kd 5c Qs 8h As",  // high cards
    };
    const PayTable tables[] = {PayTable(), PayTable({800, 50, 25, 8, 5, 4, 3, 2, 1})};
    for (const PayTable& pay : tables) {
        HoldEvaluator evaluator(SharedTables(), pay);
        for (const char* text : deals) {
            DealtCodes dealt = Deal(text);
            HoldEvaluator::Totals totals;
            evaluator.Evaluate(dealt, totals);
            HoldEvaluator::Deal deal;
            // FinalHands works from a prepared deal, while Evaluate takes the card codes directly.
            HoldEvaluator::Prepare(dealt, deal);
            for (unsigned mask = 0; mask < 32; ++mask) {
                Enumerated e = Enumerate(dealt, static_cast<std::uint8_t>(mask), pay);
                int held = HoldOptions::Held(mask);
                // Holds differ in their number of draws, so each enumerated total is scaled to
                // kCommonDraws. Holding four cards gives 47 draws, and a total of 41 becomes 41/47
                // of kCommonDraws.
                ASSERT_EQ(totals[mask], e.total * HoldOptions::Scale(held))
                    << text << " hold " << mask << " " << pay.ToString();
                std::array<std::int64_t, analysis::kFinalHandCount> finals;
                evaluator.FinalHands(deal, static_cast<std::uint8_t>(mask), finals);
                // Final hands are plain counts of draws and are compared without scaling.
                ASSERT_EQ(finals, e.finals) << text << " hold " << mask;
            }
        }
    }
}

TEST(HoldEvaluator, KnownValuesAndTies) {
    HoldEvaluator evaluator(SharedTables(), PayTable());
    HoldEvaluator::Totals totals;

    evaluator.Evaluate(Deal("As Ks Qs Js Ts"), totals);
    // Mask 31 keeps all five cards, so its only result counts for the full kCommonDraws.
    EXPECT_EQ(totals[31], 800 * HoldOptions::kCommonDraws);
    EXPECT_EQ(HoldEvaluator::Ev(totals[31]), 800.0);
    EXPECT_EQ(BestHolds(totals), std::vector<std::uint8_t>{31});

    // Four aces: keeping the kicker or drawing to the four pays 25 either way.
    evaluator.Evaluate(Deal("Ac Ad Ah As 2c"), totals);
    EXPECT_EQ(totals[Mask({0, 1, 2, 3})], 25 * HoldOptions::kCommonDraws);
    EXPECT_EQ(BestHolds(totals), (std::vector<std::uint8_t>{Mask({0, 1, 2, 3}), 31}));

    // T-J-Q-K with either ten: 8 straights and 9 high pairs in 47, 41/47.
    evaluator.Evaluate(Deal("Tc Td Jh Qs Kc"), totals);
    // Eight straights at 4 and nine high pairs at 1 add up to 41.
    EXPECT_EQ(totals[Mask({0, 2, 3, 4})], 41 * HoldOptions::Scale(4));
    EXPECT_EQ(BestHolds(totals), (std::vector<std::uint8_t>{Mask({0, 2, 3, 4}), Mask({1, 2, 3, 4})}));
    EXPECT_NEAR(HoldEvaluator::Ev(totals[Mask({0, 2, 3, 4})]), 0.872340, 5e-7);

    // A lone high pair, nothing else to keep.
    evaluator.Evaluate(Deal("Jc Jd 2h 6s 9c"), totals);
    EXPECT_EQ(BestHolds(totals), std::vector<std::uint8_t>{Mask({0, 1})});
}

// Evaluates the same five cards in two orders and translates each mask between them. Bit 0 of the
// shuffled deal is the 8h, which was dealt at position 3, so mask 1 there must equal mask 8 here.
TEST(HoldEvaluator, DealtOrderOnlyMovesTheHolds) {
    HoldEvaluator evaluator(SharedTables(), PayTable());
    DealtCodes dealt = Deal("Kd 5c Qs 8h As");
    DealtCodes shuffled = {dealt[3], dealt[0], dealt[4], dealt[2], dealt[1]};
    const int from[] = {3, 0, 4, 2, 1};  // shuffled position -> dealt position
    HoldEvaluator::Totals a, b;
    evaluator.Evaluate(dealt, a);
    evaluator.Evaluate(shuffled, b);
    for (unsigned mask = 0; mask < 32; ++mask) {
        unsigned original = 0;
        for (int p = 0; p < 5; ++p)
            if ((mask >> p & 1) != 0) original |= 1U << from[p];
        EXPECT_EQ(b[mask], a[original]) << mask;
    }
}

TEST(HoldEvaluator, RefusesCardsThatAreNotADeal) {
    HoldEvaluator evaluator(SharedTables(), PayTable());
    HoldEvaluator::Totals totals;
    // A repeated card, then a code just past the last valid one, 51.
    EXPECT_THROW(evaluator.Evaluate(DealtCodes{0, 1, 2, 3, 3}, totals), std::invalid_argument);
    EXPECT_THROW(evaluator.Evaluate(DealtCodes{0, 1, 2, 3, 52}, totals), std::invalid_argument);
}
