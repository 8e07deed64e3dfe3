/*
 * Checks the game's static state without a table screen: its first values, the deal, the
 * settlement and the user name. DealNewHand takes the bet and fills DealtHand from a full deck,
 * and AfterDraw ranks FinalHand and credits the win, so the settlement test can set FinalHand
 * itself and skip the deal. The fixture's start-up supplies the credit and bet that the expected
 * amounts rest on.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/player/PlayerTestWorld.h"

namespace {
class GameStateTest : public PlayerTestWorld {
protected:
    void SetUp() override {
        PlayerTestWorld::SetUp();
        StartUp::InitStartUp();  // credit 100, bet 1.25
    }
    static Hand Cards(std::initializer_list<std::pair<int, int>> cards) {
        Hand h;
        for (auto [num, color] : cards) h.Add(MakeCard(num, color));
        return h;
    }
};
}  // namespace

TEST_F(GameStateTest, ValuesAtFirstUse) {
    EXPECT_EQ(GameState::GameMode, "Practice");
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
    EXPECT_EQ(GameState::HandRankAfterDraw, HandRank::Garbage);
    EXPECT_EQ(GameState::HeldHandRank, HandRank::Garbage);
    EXPECT_EQ(GameState::HandWon, 0);
    EXPECT_TRUE(GameState::DealtHand.empty());
    EXPECT_FALSE(GameState::Deck.HasJockers());
    EXPECT_EQ(static_cast<int>(DealButtonState::Draw), 1);
}

TEST_F(GameStateTest, DealTakesTheBetAndDealsFiveFreshCards) {
    // Leftover cards in both hands show that the deal clears them.
    GameState::HeldHand.Add(MakeCard(2, 1));
    GameState::FinalHand.Add(MakeCard(3, 1));
    GameState::DealNewHand();
    EXPECT_EQ(GameState::Settings->GetCredit(), 98.75);
    // The stored value is a float; 98.75 has an exact binary form, so plain equality holds.
    EXPECT_EQ(engine::LocalStorage::Current().GetFloat("Credit"), 98.75f);
    EXPECT_EQ(GameState::DealtHand.Count(), 5);
    EXPECT_TRUE(GameState::HeldHand.empty());
    EXPECT_TRUE(GameState::FinalHand.empty());
    EXPECT_EQ(GameState::Deck.InDeck().size(), 47u);
    EXPECT_EQ(GameState::Deck.OffDeckShown().size(), 5u);
    EXPECT_EQ(GameState::HandRankBeforeDraw, GameState::DealtHand.GetHandRankBeforeDraw());
    // A set drops duplicates, so five entries prove five different cards.
    std::set<int> orders;
    for (const auto& c : GameState::DealtHand) orders.insert(c->CardOrder());
    EXPECT_EQ(orders.size(), 5u);
    // The next deal starts again from a full deck.
    GameState::DealNewHand();
    EXPECT_EQ(GameState::Deck.InDeck().size(), 47u);
}

TEST_F(GameStateTest, BetEqualToTheCreditLeavesZero) {
    GameState::Settings->SetBet(100);
    GameState::DealNewHand();
    EXPECT_EQ(GameState::Settings->GetCredit(), 0);
}

TEST_F(GameStateTest, SettlementCreditsTheWin) {
    // The wins are for a bet of 1.25: 800 x 1.25 = 1000 for the royal, 9 x 1.25 = 11.25 for the
    // full house, and the bare bet back for a pair of jacks.
    struct Case {
        Hand final;
        HandRank rank;
        double won;
    } cases[] = {
        {Cards({{10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}}), HandRank::RoyalStraightFlush, 1000},
        {Cards({{9, 1}, {9, 2}, {9, 3}, {5, 4}, {5, 1}}), HandRank::FullHouse, 11.25},
        {Cards({{11, 1}, {11, 2}, {2, 3}, {5, 4}, {7, 1}}), HandRank::HighPair, 1.25},
        {Cards({{2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 1}}), HandRank::Garbage, 0},
    };
    for (auto& c : cases) {
        GameState::Settings->SetCredit(100);
        GameState::FinalHand = c.final;
        const int flushes = storage->FlushCount();
        // Removes what was stored before, so that the key can only come back through AfterDraw's
        // own write.
        storage->DeleteKey("Credit");
        GameState::AfterDraw();
        EXPECT_EQ(GameState::HandRankAfterDraw, c.rank);
        EXPECT_EQ(GameState::HandWon, c.won);
        EXPECT_EQ(GameState::Settings->GetCredit(), 100 + c.won);
        EXPECT_TRUE(storage->HasKey("Credit"));  // stored even for a win of 0
        // Settlement writes the credit but doesn't flush the storage.
        EXPECT_EQ(storage->FlushCount(), flushes);
    }
}

TEST_F(GameStateTest, UsernameIsAPassThroughToStorage) {
    EXPECT_EQ(GameState::Username(), "");
    GameState::SetUsername("AnnLee123");
    EXPECT_EQ(storage->GetString("Username"), "AnnLee123");
    // Changed behind GameState's back: the getter has to read the storage again and not keep a
    // copy.
    storage->SetString("Username", "Bo");
    EXPECT_EQ(GameState::Username(), "Bo");
}
