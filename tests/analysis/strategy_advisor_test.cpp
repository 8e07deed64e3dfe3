/*
 * Checks that the advisor, which works on card codes, gives the same advice and ranks as the card
 * logic working on Hand objects. Each deal is converted to a Hand in the same order, the card
 * logic's first suggestion is turned into a position mask, and the two masks are compared. This is
 * done for chosen examples, for 10,000 random deals and for one deal of each suit class. The last
 * test covers the conversion from the game's hands to codes.
 */
#include <gtest/gtest.h>

#include <random>

#include "Deals.h"
#include "analysis/StrategyAdvisor.h"
#include "analysis/SuitClasses.h"
#include "cardlogic/Hand.h"

using analysis::CardCode;
using analysis::DealtCodes;
using analysis::StrategyAdvisor;

namespace {

// Codes count ranks and suits from zero, cards from 2 and from 1. The dealt order is kept, because
// the masks refer to positions.
Hand ToHand(const DealtCodes& codes) {
    Hand hand;
    for (auto c : codes) hand.Add(MakeCard(CardCode::Rank(c) + 2, CardCode::Suit(c) + 1));
    return hand;
}

// Positions of the first entry of GetBestHandsToHeld, found by card identity.
std::uint8_t CardLogicAdvice(const Hand& dealt) {
    auto best = dealt.GetBestHandsToHeld();
    // If the suggestion holds no cards, the mask stays 0, which means discard all.
    unsigned mask = 0;
    for (const CardRef& held : best.front().second)
        for (int p = 0; p < 5; ++p)
            if (dealt[static_cast<std::size_t>(p)] == held) mask |= 1U << p;
    return static_cast<std::uint8_t>(mask);
}

}  // namespace

TEST(StrategyAdvisor, GivesTheHoldAdvisorsFirstEntry) {
    StrategyAdvisor advisor;
    const char* examples[] = {"Js Qs Ks 2h 7d", "2s 7d 9c 4h 5d", "Qs Qd Js Jd 5c", "9c Ts Js Qs Ks",
                              "3h 3d 3c 7s 9s", "Kd 5c Qs 8h As", "Ah Kh Qh Jh Th", "Jd 5c Js 9h 2c"};
    for (const char* text : examples) {
        DealtCodes dealt = Deal(text);
        EXPECT_EQ(advisor.Advice(dealt), CardLogicAdvice(ToHand(dealt))) << text;
    }
    EXPECT_EQ(advisor.Advice(Deal("Qs Qd Js Jd 5c")), Mask({0, 1, 2, 3}));
    EXPECT_EQ(advisor.Advice(Deal("2s 7d 9c 4h 5d")), 0);

    // The fixed seed keeps the deals the same from run to run.
    std::mt19937 rng(2024);
    for (int n = 0; n < 10000; ++n) {
        std::array<std::uint8_t, 52> deck{};
        for (int i = 0; i < 52; ++i) deck[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        DealtCodes dealt{};
        // A partial shuffle: position i swaps with a random one from i to 51, so after five steps
        // the first five cards are distinct and in random order.
        for (std::size_t i = 0; i < 5; ++i) {
            std::swap(deck[i], deck[std::uniform_int_distribution<std::size_t>(i, 51)(rng)]);
            dealt[i] = deck[i];
        }
        Hand hand = ToHand(dealt);
        ASSERT_EQ(advisor.Advice(dealt), CardLogicAdvice(hand)) << hand.ToString();
        // And every hold's rank is the classifier's.
        auto options = hand.GetAllDrawOptionalHands();
        // The rank list is indexed by option number and not by mask; OptionMask translates between
        // them.
        for (int option = 0; option < 32; ++option) {
            std::array<std::uint8_t, 5> held{};
            int k = 0;
            for (int p = 0; p < 5; ++p)
                if ((Hand::OptionMask(option) >> p & 1U) != 0)
                    held[static_cast<std::size_t>(k++)] = dealt[static_cast<std::size_t>(p)];
            // Sorts the first k codes ascending before they go to Rank. The dealt cards are in
            // random order, so they cannot be passed as picked.
            for (int i = 1; i < k; ++i)
                for (int j = i; j > 0 && held[static_cast<std::size_t>(j - 1)] > held[static_cast<std::size_t>(j)]; --j)
                    std::swap(held[static_cast<std::size_t>(j - 1)], held[static_cast<std::size_t>(j)]);
            ASSERT_EQ(advisor.Rank(held.data(), k), options[static_cast<std::size_t>(option)].GetHandRankBeforeDraw())
                << hand.ToString() << " option " << option;
        }
    }
}

TEST(StrategyAdvisor, AgreesOnEverySuitClass) {
    // The game solver asks the advisor about exactly these deals.
    StrategyAdvisor advisor;
    // These deals have their cards in ascending order; the random deals above cover other orders.
    for (const auto& c : analysis::SuitClasses::Enumerate())
        ASSERT_EQ(advisor.Advice(c.cards), CardLogicAdvice(ToHand(c.cards))) << ToHand(c.cards).ToString();
}

TEST(StrategyAdvisor, ConvertsTheGamesHands) {
    Hand hand = ToHand(Deal("Tc Td Jh Qs Kc"));
    auto codes = CardCode::FromHand(hand);
    ASSERT_TRUE(codes);
    EXPECT_EQ(*codes, Deal("Tc Td Jh Qs Kc"));
    // Rank 11 - 2 = 9 and suit 3 - 1 = 2 give 9 * 4 + 2 = 38.
    EXPECT_EQ(CardCode::FromCard(Card(11, 3)), 38);  // the jack of hearts is CardOrder 38

    Hand four = ToHand(Deal("Tc Td Jh Qs Kc"));
    // Four cards are refused by themselves and then serve as the base for the cases below, where
    // only the added fifth card is at fault.
    four.RemoveAt(4);
    EXPECT_FALSE(CardCode::FromHand(four));
    Hand twice = four;
    twice.Add(four[0]);
    EXPECT_FALSE(CardCode::FromHand(twice)) << "a repeated card";
    Hand joker = four;
    // The number 100 lies outside the ranks 2 to 14, so it has no code.
    joker.Add(MakeCard(100, 1));
    EXPECT_FALSE(CardCode::FromHand(joker));
}
