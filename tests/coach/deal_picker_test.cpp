#include <gtest/gtest.h>

#include <array>
#include <set>

#include "CoachFixture.h"
#include "cardlogic/MyExtentions.h"
#include "coach/DealPicker.h"

namespace coach {
namespace {

using testing::Deal;
using testing::SharedCoach;

std::set<int> Codes(const Deck& deck) {
    std::set<int> codes;
    for (const CardRef& c : deck.InDeck()) codes.insert(*analysis::CardCode::FromCard(*c));
    return codes;
}

TEST(DealPicker, KeepsAWholeShuffledDeal) {
    MyExtentions::ThreadSafeRandom::Seed(7);
    Deck deck(false);
    int tries = 0;
    const bool taken = ShuffleUntil(
        deck,
        [&](const DealtCodes& d) {
            ++tries;
            return analysis::CardCode::Rank(d[0]) == 12;  // an ace in the first slot
        },
        1000);
    ASSERT_TRUE(taken);
    EXPECT_GT(tries, 0);
    EXPECT_EQ(deck.InDeck().size(), 52u);
    EXPECT_EQ(Codes(deck).size(), 52u);
    DealtCodes top{};
    ASSERT_TRUE(TopFive(deck, top));
    EXPECT_EQ(analysis::CardCode::Rank(top[0]), 12);

    EXPECT_FALSE(ShuffleUntil(
        deck, [](const DealtCodes&) { return false; }, 5));
    EXPECT_EQ(deck.InDeck().size(), 52u);
}

TEST(DealPicker, KeptDealsAreNotBentTowardsAnyCard) {
    // Deals with an ace in slot 0: each of the four aces about equally often,
    // and the card next to it any card at all (the other aces too).
    MyExtentions::ThreadSafeRandom::Seed(11);
    Deck deck(false);
    std::array<int, 4> aces{};
    std::set<int> seconds;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_TRUE(ShuffleUntil(
            deck, [](const DealtCodes& d) { return analysis::CardCode::Rank(d[0]) == 12; }, 1000));
        DealtCodes top{};
        TopFive(deck, top);
        ++aces[static_cast<std::size_t>(analysis::CardCode::Suit(top[0]))];
        seconds.insert(top[1]);
    }
    for (const int n : aces) EXPECT_NEAR(n, 1000, 120);
    EXPECT_EQ(seconds.size(), 52u);
}

TEST(DealPicker, StacksAReplayOnAFullDeck) {
    Deck deck(false);
    const DealtCodes cards = Deal("Ah Kh 9c 9d 3s");
    StackTop(deck, cards);
    DealtCodes top{};
    ASSERT_TRUE(TopFive(deck, top));
    EXPECT_EQ(top, cards);
    EXPECT_EQ(Codes(deck).size(), 52u);
}

TEST(DealPicker, PosesTheRecordedSituationOnly) {
    const DealFilters filters(SharedCoach());
    const Situation kingForFlush{HandRank::ThreeToStraightFlushType1, HandRank::KOnly};
    EXPECT_TRUE(filters.Poses(Deal("Js Qs Ks 2h 7d"), {kingForFlush}));
    // No lone king to take here.
    EXPECT_FALSE(filters.Poses(Deal("Js Qs Ts 2h 7d"), {kingForFlush}));
    // A king, but the best hold is the pair.
    EXPECT_FALSE(filters.Poses(Deal("Kc Kd Js Qs 2h"), {kingForFlush}));
    EXPECT_FALSE(filters.Poses(Deal("Js Qs Ks 2h 7d"), {}));
}

}  // namespace
}  // namespace coach

namespace coach {
namespace {

TEST(DealPicker, ToughMeansACloseSecondNotATie) {
    const DealFilters filters(SharedCoach());
    // Q-J unsuited 0.509837 against the jack alone 0.467003.
    EXPECT_TRUE(filters.IsTough(Deal("6h 5c 7c Qc Jh")));
    // Four of a kind ties with the kicker held; the next hold is far below.
    EXPECT_FALSE(filters.IsTough(Deal("Tc Td Th Ts 2c")));
    // The suited three beat everything else by about 1.
    EXPECT_FALSE(filters.IsTough(Deal("Js Qs Ks 2h 7d")));
}

}  // namespace
}  // namespace coach
