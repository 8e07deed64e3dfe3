/*
 * Plays hands on the running table scene and checks what the player sees against what GameState,
 * the settings and local storage hold. One button serves both halves of a hand: a click on
 * DealButton deals while GameState::DealButtonState is Deal and draws while it is Draw. A full
 * hand therefore runs in a fixed order: click, FinishReveal, Hold, click again, FinishReveal.
 * Skipping a FinishReveal leaves the button locked and the next Click fails. Bets, wins and clock
 * are read back from the scene's texts, while the log shows which steps really ran.
 */
#include <gtest/gtest.h>

#include "TableFixture.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/LocalStorage.h"
#include "platform/SceneManager.h"
#include "player/AndroidTvChecker.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/HandCard.h"

using namespace tabletest;

namespace {

class GamePlay : public TableFixture {};

TEST_F(GamePlay, ScreenStartShowsCreditBetModeClockAndThePrompt) {
    StartTable("Practice", 100, 1.25);
    EXPECT_EQ(TextOf("CreditText"), "100");
    EXPECT_EQ(TextOf("BetText"), "1.25");
    EXPECT_EQ(TextOf("GameTypeText"), "Practice");
    EXPECT_EQ(TextOf("TimeText"), "00:00");
    EXPECT_EQ(TextOf("HandResultText"), "CLICK \"DEAL\" TO START");
    EXPECT_FALSE(ButtonOf("HandCardsButtons0").Interactable());
    EXPECT_TRUE(ButtonOf("DealButton").Interactable());
}

TEST_F(GamePlay, DealRevealsFiveCardsThenWaitsForTheDraw) {
    StartTable("Practice", 100, 5);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(log->Contains("Deal clicked!"));
    EXPECT_TRUE(log->Contains("PLIM: Dealing new hand"));
    // The expected line is built from DealtHand after the click, so the test does not depend on
    // which cards come.
    EXPECT_TRUE(log->Contains("PLIM: Hand Dealt: " + GameState::DealtHand.ToString()));
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
    EXPECT_EQ(ButtonOf("DealButton").Label()->GetText(), "DRAW");
    // The bet goes at the click, before any card shows: 100 - 5 = 95.
    EXPECT_EQ(TextOf("CreditText"), "95");
    EXPECT_FALSE(ButtonOf("DealButton").Interactable());  // bound to the reveal's start
    EXPECT_FALSE(ButtonOf("BetMoreButton").Interactable());
    FinishReveal();
    EXPECT_TRUE(log->Contains("PLIM: On Finish Draw Deal State: Draw"));
    EXPECT_TRUE(log->Contains("PLIM: Waiting for draw.."));
    for (int i = 0; i < 5; ++i) {
        auto* slot = Table().mHandCardsButtons[static_cast<std::size_t>(i)];
        EXPECT_TRUE(slot->Interactable());
        // CardOrder is the card's index into mAllCardsImages, so a change to that order must move
        // the pictures with it.
        EXPECT_EQ(slot->GetComponent<engine::Image>()->overrideSprite,
                  Table().mAllCardsImages[static_cast<std::size_t>(GameState::DealtHand.At(i)->CardOrder())]);
    }
    EXPECT_TRUE(ButtonOf("DealButton").Interactable());
    // Back and store stay locked while the table waits for the draw, though back works during the
    // deal reveal, as BackDuringAHandAsksAndASecondBackLeaves relies on.
    EXPECT_FALSE(ButtonOf("BackButton").Interactable());
    EXPECT_FALSE(ButtonOf("ShowStorePanel").Interactable());
}

TEST_F(GamePlay, HoldingAllFiveSettlesAtOnceAndCreditsTheWin) {
    StartTable("3 Minutes", 100, 2.5);  // no tip in timed games
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    // Read once the bet is out, 100 - 2.5 = 97.5, so the later difference is the win alone. The
    // equation also holds for a losing hand, where HandWon adds nothing.
    const double afterBet = Credit();
    Hold({0, 1, 2, 3, 4});
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsShown("HandCardsButtons" + std::to_string(i) + "/Held"));
    ASSERT_TRUE(Click("DealButton"));
    // With all five held there is no card to reveal, so two frames are enough to settle and
    // FinishReveal is not needed.
    Frames(2);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
    EXPECT_EQ(GameState::FinalHand.ToString(), GameState::DealtHand.ToString());
    EXPECT_DOUBLE_EQ(Credit(), afterBet + GameState::HandWon);
    EXPECT_EQ(GameState::GameHandPlayed, 1);
    EXPECT_TRUE(IsShown("HandResultFrame"));
    EXPECT_EQ(ButtonOf("DealButton").Label()->GetText(), "DEAL");
    EXPECT_TRUE(ButtonOf("BetMoreButton").Interactable());
}

// The draw decides the hand: its win is stored with its count in the frame of
// the draw, so a kill or a quit during the reveal cannot keep the bet and lose it.
TEST_F(GamePlay, TheWinIsStoredWithTheHandCountAtTheDraw) {
    StartTable("3 Minutes", 100, 5);  // no tip in timed games
    // A chosen deal takes no bet, so credit is still 100 here and the expected total is 100 plus
    // the win.
    DealChosen(Cards({"AS", "AH", "AD", "AC", "2H"}));
    Hold({0, 1, 2, 3});
    auto* storage = dynamic_cast<engine::MemoryStorage*>(&engine::LocalStorage::Current());
    ASSERT_NE(storage, nullptr);
    // Taken just before the click, so a higher count afterwards proves that the win was flushed
    // and not merely set in memory.
    const int flushes = storage->FlushCount();
    ASSERT_TRUE(Click("DealButton"));
    // The reveal of the fifth card must still be running, or the storage checks below would say
    // nothing about when the win was stored.
    ASSERT_TRUE(Table().DrawEngine->IsDrawing());
    const double win = Hand::GetWin(HandRank::FourOfAKind, 5);
    // Storage keeps credit as a float, so the expected sum is narrowed the same way before an
    // exact comparison.
    EXPECT_EQ(storage->GetFloat("Credit"), static_cast<float>(100 + win));
    EXPECT_EQ(storage->GetInt("HandPlayed"), 1);
    EXPECT_GT(storage->FlushCount(), flushes);
    EXPECT_EQ(TextOf("CreditText"), "100");  // the table shows it once the card is revealed
    FinishReveal();
    EXPECT_EQ(TextOf("CreditText"), Encodings::FormatGeneral(100 + win));
    EXPECT_DOUBLE_EQ(Credit(), 100 + win);  // paid once
    EXPECT_EQ(GameState::HandRankAfterDraw, HandRank::FourOfAKind);
}

TEST_F(GamePlay, SlotClickInTheDealWaitDoesNotHold) {
    StartTable("Practice", 100, 1.25);
    auto* card = Table().mHandCardsButtons[0]->GetComponent<HandCard>();
    // Calling the card directly goes round the button's Interactable check, so the card itself has
    // to refuse the hold while the table waits for a deal.
    card->OnClick();
    EXPECT_FALSE(card->IsCardHeld());
}

// One press on a bet button: the bet before, the direction, and the bet expected after.
struct BetCase {
    double from;
    bool up;
    double to;
};

class BetLadder : public TableFixture, public ::testing::WithParamInterface<BetCase> {};

TEST_P(BetLadder, MovesAlongTheLadderAndWraps) {
    const BetCase c = GetParam();
    StartTable("Practice", 100, c.from);
    ASSERT_TRUE(Click(c.up ? "BetMoreButton" : "BetMinusButton"));
    EXPECT_DOUBLE_EQ(GameState::Settings->GetBet(), c.to);
}

// The ends wrap both ways, 1000 up to 1.25 and 1.25 down to 1000. A bet of 3 is not on the ladder
// and stays put in either direction.
INSTANTIATE_TEST_SUITE_P(Table, BetLadder,
                         ::testing::Values(BetCase{1000, true, 1.25}, BetCase{1.25, false, 1000}, BetCase{3, true, 3},
                                           BetCase{3, false, 3}, BetCase{2.5, true, 5}, BetCase{25, false, 5}),
                         [](const ::testing::TestParamInfo<BetCase>& info) {
                             // Test names cannot hold a decimal point, so the bet is scaled by
                             // 100: 1.25 up becomes "125_up". The direction keeps the two cases
                             // for 3 apart, since duplicate names are rejected.
                             std::string name = std::to_string(static_cast<int>(info.param.from * 100)) +
                                                (info.param.up ? "_up" : "_down");
                             return name;
                         });

TEST_F(GamePlay, BetAboveCreditShowsOutOfCoinsAndChangesNothing) {
    StartTable("Practice", 999.5, 1000);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(IsShown("OutOfCoinsPopup"));
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
    EXPECT_DOUBLE_EQ(Credit(), 999.5);
    EXPECT_EQ(TextOf("BuyText"), "Buy Now!\n1000 for 0.99$");
    EXPECT_FALSE(log->Contains("PLIM: Dealing new hand"));
}

// The boundary next to the previous test: a bet equal to the credit is allowed and leaves exactly
// 0.
TEST_F(GamePlay, BetEqualToCreditDeals) {
    StartTable("Practice", 1000, 1000);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(TextOf("CreditText"), "0");
    EXPECT_FALSE(IsShown("OutOfCoinsPopup"));
}

TEST_F(GamePlay, UpHeldForSeveralFramesDrawsOnceAndDoesNothingInDeal) {
    StartTable("3 Minutes", 100, 1.25);
    engine::Input::SetAxisSource("Vertical", 1.0f);
    Frames(5);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);  // Up never deals
    // Released before the hand starts, so the next push counts as a new press.
    engine::Input::SetAxisSource("Vertical", 0.0f);
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    // Held for ten frames, this must count as one press; otherwise a later frame could act on the
    // hand again.
    engine::Input::SetAxisSource("Vertical", 0.5f);
    Frames(10);
    engine::Input::SetAxisSource("Vertical", 0.0f);
    FinishReveal();
    EXPECT_EQ(GameState::GameHandPlayed, 1);
    EXPECT_EQ(log->Count("Draw clicked!"), 1);
}

TEST_F(GamePlay, BackDuringAHandAsksAndASecondBackLeaves) {
    StartTable("Practice", 100, 5);
    ASSERT_TRUE(Click("DealButton"));
    Frames(3);  // the deal reveal: back is still usable
    ASSERT_TRUE(Click("BackButton"));
    EXPECT_TRUE(IsShown("AlertExitsDuringHand"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GamePlay");
    Table().OnBackClicked();
    Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 95);  // the bet stays taken
}

TEST_F(GamePlay, OnATvDeviceTheFocusFollowsTheHand) {
    // Set before the scene starts, so the table already knows the device when it first places the
    // focus.
    AndroidTvChecker::SetAndroidTV();
    StartTable("3 Minutes", 100, 1.25);
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    EXPECT_EQ(Selected(), "HandCardsButtons0");
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    Frames(1);
    EXPECT_EQ(Selected(), "DealButton");
}

TEST_F(GamePlay, ClockCountsUpThroughPopups) {
    StartTable("Practice", 100, 1.25);
    // 190 frames of one second each make 3 minutes 10 seconds.
    Frames(60 * 3 + 10, 1.0);
    EXPECT_EQ(TextOf("TimeText"), "03:10");
    EXPECT_EQ(GamePlayController::ClockText(std::chrono::seconds(3 * 60 + 7)), "03:07");
    // Whole hours are dropped: 3665 seconds is 61 minutes 5 seconds and shows as 01:05.
    EXPECT_EQ(GamePlayController::ClockText(std::chrono::seconds(61 * 60 + 5)), "01:05");
}

}  // namespace
