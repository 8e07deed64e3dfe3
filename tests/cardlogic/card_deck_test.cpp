/*
 * Pins down how a Card orders itself and how a Deck moves its cards between three lists: the cards
 * still in the deck, those dealt face up and those dealt face down. A new Deck holds nothing, so
 * the tests call Initilize before they shuffle or pull. PullXTopCards then takes cards from the
 * front and records the same card objects in the shown or the hidden list, as its flag says. Many
 * checks compare pointers because two jokers are equal in number, suit and order.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "cardlogic/Card.h"
#include "cardlogic/Deck.h"

TEST(Card, OrderFollowsNumberThenSuit) {
    struct Row {
        int num, color, order;
    };
    // The rows fit (num - 2) * 4 + (color - 1): number 11 with color 3 gives 9 * 4 + 2 = 38, and
    // the joker number 100 with color 1 gives 98 * 4 = 392.
    for (const Row& r : {Row{11, 3, 38}, Row{2, 1, 0}, Row{2, 4, 3}, Row{3, 1, 4}, Row{14, 4, 51}, Row{100, 1, 392}}) {
        const Card card(r.num, r.color);
        EXPECT_EQ(card.CardOrder(), r.order) << r.num << "," << r.color;
        EXPECT_EQ(card.Num(), r.num);
        EXPECT_EQ(static_cast<int>(card.CardNum()), r.num);
        EXPECT_EQ(card.Color(), r.color);
        EXPECT_EQ(static_cast<int>(card.CardColor()), r.color);
    }
}

TEST(Card, AcceptsAnyIntegers) {
    // The constructor has to keep raw integers as they come, without a range check. CardOrder is
    // left out here because four times this number does not fit in a 32-bit int.
    const Card card(1000000000, -7);
    EXPECT_EQ(card.Num(), 1000000000);
    EXPECT_EQ(card.Color(), -7);
}

TEST(Deck, StartsEmptyUntilInitilize) {
    Deck deck(false);
    EXPECT_TRUE(deck.InDeck().empty());
    EXPECT_EQ(deck.TotalCardsInDeck(), 0);
    EXPECT_FALSE(deck.HasJockers());
    EXPECT_THROW(deck.PullXTopCards(1, true), std::out_of_range);
    // Zero is a valid count even on an empty deck, while a count of one already throws.
    EXPECT_TRUE(deck.PullXTopCards(0, true).empty());
}

TEST(Deck, InitilizeLaysOutFiftyTwoInCardOrder) {
    Deck deck(false);
    deck.Initilize();
    ASSERT_EQ(deck.InDeck().size(), 52u);
    EXPECT_EQ(deck.TotalCardsInDeck(), 52);
    EXPECT_TRUE(deck.OffDeckShown().empty());
    EXPECT_TRUE(deck.OffDeckHidden().empty());
    // In a fresh deck a card's position equals its order, so index 0 is the 2 of C and index 51 is
    // the 14 of S.
    for (int i = 0; i < 52; ++i) EXPECT_EQ(deck.InDeck()[static_cast<std::size_t>(i)]->CardOrder(), i);
    EXPECT_EQ(deck.InDeck().front()->Num(), 2);
    EXPECT_EQ(deck.InDeck().front()->CardColor(), CardColor::C);
    EXPECT_EQ(deck.InDeck().back()->Num(), 14);
    EXPECT_EQ(deck.InDeck().back()->CardColor(), CardColor::S);
}

TEST(Deck, JokersComeLastAsTwoDistinctCards) {
    Deck deck(true);
    deck.Initilize();
    ASSERT_EQ(deck.InDeck().size(), 54u);
    EXPECT_EQ(deck.TotalCardsInDeck(), 54);
    const auto& a = deck.InDeck()[52];
    const auto& b = deck.InDeck()[53];
    // Both jokers have order 392, so only their addresses can show that the deck holds two objects
    // and not one object twice.
    EXPECT_NE(a.get(), b.get());
    for (const auto& j : {a, b}) {
        EXPECT_EQ(j->CardNum(), CardNum::Joker);
        EXPECT_EQ(j->CardColor(), CardColor::C);
        EXPECT_EQ(j->CardOrder(), 392);
    }
}

TEST(Deck, PullMovesTopCardsInOrderAndSharesThem) {
    Deck deck(false);
    deck.Initilize();
    // Taken as a copy, because the pull shortens the deck's own list. The copied pointers keep the
    // old positions for the comparisons below.
    const auto before = deck.InDeck();
    const Hand hand = deck.PullXTopCards(5, true);
    ASSERT_EQ(hand.Count(), 5);
    ASSERT_EQ(deck.InDeck().size(), 47u);
    ASSERT_EQ(deck.OffDeckShown().size(), 5u);
    EXPECT_TRUE(deck.OffDeckHidden().empty());
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(hand[i].get(), before[i].get());
        EXPECT_EQ(deck.OffDeckShown()[i].get(), before[i].get());
    }
    EXPECT_EQ(deck.InDeck().front().get(), before[5].get());

    // The second pull starts where the first one stopped, so it takes before[5] to before[7] and
    // hidden[2] is before[7].
    const Hand hidden = deck.PullXTopCards(3, false);
    EXPECT_EQ(deck.OffDeckShown().size(), 5u);
    ASSERT_EQ(deck.OffDeckHidden().size(), 3u);
    EXPECT_EQ(deck.OffDeckHidden()[0].get(), before[5].get());
    EXPECT_EQ(hidden[2].get(), before[7].get());
}

TEST(Deck, PullOfZeroChangesNothing) {
    Deck deck(false);
    deck.Initilize();
    EXPECT_EQ(deck.PullXTopCards(0, true).Count(), 0);
    EXPECT_EQ(deck.InDeck().size(), 52u);
    EXPECT_TRUE(deck.OffDeckShown().empty());
}

TEST(Deck, OutOfRangePullFailsBeforeRemovingAnything) {
    Deck deck(false);
    deck.Initilize();
    deck.PullXTopCards(5, true);
    // After five pulls 47 cards remain, so 48 is the smallest count that is too large. The sizes
    // are checked again after each throw, since a pull that fails halfway would leave cards moved.
    for (int count : {-1, 48, 1000}) {
        EXPECT_THROW(deck.PullXTopCards(count, true), std::out_of_range) << count;
        EXPECT_EQ(deck.InDeck().size(), 47u);
        EXPECT_EQ(deck.OffDeckShown().size(), 5u);
        EXPECT_TRUE(deck.OffDeckHidden().empty());
    }
    EXPECT_EQ(deck.PullXTopCards(47, false).Count(), 47);
    EXPECT_TRUE(deck.InDeck().empty());
}

TEST(Deck, InitilizeAfterPullsRestoresFullDeck) {
    Deck deck(false);
    deck.Initilize();
    deck.Shuffle();
    deck.PullXTopCards(5, true);
    deck.PullXTopCards(2, false);
    // The address is kept to show that Initilize empties the list in place. A caller that holds a
    // reference to it can go on using it after a reset.
    const auto* shownList = &deck.OffDeckShown();
    deck.Initilize();
    EXPECT_EQ(deck.InDeck().size(), 52u);
    EXPECT_TRUE(deck.OffDeckShown().empty());
    EXPECT_TRUE(deck.OffDeckHidden().empty());
    EXPECT_EQ(&deck.OffDeckShown(), shownList);
    for (int i = 0; i < 52; ++i) EXPECT_EQ(deck.InDeck()[static_cast<std::size_t>(i)]->CardOrder(), i);
}

TEST(Deck, ShuffleKeepsTheCardsAndLeavesOffDeckAlone) {
    Deck deck(false);
    deck.Initilize();
    deck.PullXTopCards(2, true);
    deck.Shuffle();
    // A set drops duplicates, so 50 distinct orders mean that no remaining card was lost or
    // doubled. Orders 0 and 1 are absent because they were pulled before the shuffle, while the
    // deck was still in card order.
    std::set<int> orders;
    for (const auto& c : deck.InDeck()) orders.insert(c->CardOrder());
    EXPECT_EQ(orders.size(), 50u);
    EXPECT_EQ(orders.count(0), 0u);
    EXPECT_EQ(orders.count(1), 0u);
    ASSERT_EQ(deck.OffDeckShown().size(), 2u);
    EXPECT_EQ(deck.OffDeckShown()[0]->CardOrder(), 0);
}
