// End-to-end flows on the real layouts, seeded, driven by clicks as a player
// (or a scenario script) would.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TableFixture.h"
#include "backend/VaultryEngine.h"
#include "platform/Input.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "platform/fakes/FakeBackendClient.h"
#include "player/AndroidTvChecker.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/HandCard.h"
#include "table/TrainerTip.h"

using namespace tabletest;

namespace {

class Scenario : public TableFixture {
protected:
    // Deals, holds the given slots, asks for the draw (a second press when the
    // tip stopped the first) and waits for the settlement. Returns whether the tip showed.
    bool PlayHand(const std::vector<int>& holds) {
        EXPECT_TRUE(Click("DealButton"));
        FinishReveal();
        for (int s : holds) EXPECT_TRUE(Click("HandCardsButtons" + std::to_string(s)));
        EXPECT_TRUE(Click("DealButton"));
        const bool tip = IsShown("TrainerTipFrame");
        if (tip) {
            EXPECT_TRUE(Click("DealButton"));
        }
        FinishReveal();
        Frames(1);
        return tip;
    }
    // Slots of the advisor's best hold for the dealt hand.
    std::vector<int> BestHold() const {
        const auto best = GameState::DealtHand.GetBestHandsToHeld().front().second;
        std::vector<int> slots;
        for (int i = 0; i < 5; ++i)
            for (const auto& c : best)
                if (c == GameState::DealtHand.At(i)) slots.push_back(i);
        return slots;
    }
};

TEST_F(Scenario, FiftySeededPracticeHandsKeepTheCreditIdentity) {
    StartTable("Practice", 500, 5);
    double expected = 500;
    int tips = 0;
    for (int hand = 0; hand < 50; ++hand) {
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        // Alternate between the best hold and holding nothing.
        const std::vector<int> holds = hand % 2 == 0 ? BestHold() : std::vector<int>{};
        for (int s : holds) ASSERT_TRUE(Click("HandCardsButtons" + std::to_string(s)));
        ASSERT_TRUE(Click("DealButton"));
        if (IsShown("TrainerTipFrame")) {
            ++tips;
            ASSERT_TRUE(Click("DealButton"));
        }
        FinishReveal();
        Frames(1);
        expected += -5 + GameState::HandWon;
        ASSERT_DOUBLE_EQ(Credit(), expected) << "hand " << hand;
        ASSERT_EQ(TextOf("CreditText"), Encodings::FormatGeneral(expected)) << "hand " << hand;
        // Close any offer or rate-us popup the way a player would: the next deal hides the offer.
        if (IsShown("RateUs")) {
            ASSERT_TRUE(Click("CloseButton"));
        }
    }
    EXPECT_EQ(GameState::GameHandPlayed, 50);
    EXPECT_EQ(GameState::GameErrorCount, tips);
    EXPECT_EQ(GameState::Settings->GetLifeTimeHandPlayed(), 50);
    EXPECT_GT(tips, 0);
}

TEST_F(Scenario, WeakHoldShowsTheTipCountsAnErrorAndTheNextDrawClickDraws) {
    StartTable("Practice", 100, 1.25);
    // Deal until holding nothing is weak.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        if (GameState::DealtHand.GetBestHandsToHeld().front().first != HandRank::Garbage) break;
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        Frames(1);
    }
    const int errors = GameState::GameErrorCount;
    const int played = GameState::GameHandPlayed;
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameErrorCount, errors + 1);
    EXPECT_EQ(GameState::GameHandPlayed, played);
    EXPECT_EQ(TextOf("HeldHandName"), "Garbage");
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameHandPlayed, played + 1);
    EXPECT_EQ(GameState::GameErrorCount, errors + 1);
}

TEST_F(Scenario, ThreeMinuteGameEndsAfter180SecondsAndPostsTheScore) {
    auto backend = StartTimedGameAtTheBackend();
    ASSERT_FALSE(Table().mTimedGameId.empty());
    int hands = 0;
    int weak = 0;  // every hold is empty: weak unless the best is to draw five
    while (!IsShown("GameResult") && hands < 400) {
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        if (GameState::DealtHand.GetBestHandsToHeld().front().first != HandRank::Garbage) ++weak;
        ASSERT_TRUE(Click("DealButton"));
        EXPECT_FALSE(IsShown("TrainerTipFrame"));  // counted silently
        FinishReveal();
        Frames(1);
        ++hands;
        if (IsShown("GameResult")) break;
        Frames(60, 1.0 / 12);  // five seconds between hands
    }
    ASSERT_TRUE(IsShown("GameResult"));
    EXPECT_GT(std::chrono::duration<double>(Table().mElapedTime).count(), 180.0);
    EXPECT_EQ(TextOf("HandPlayed"), std::to_string(hands));
    ASSERT_GT(weak, 0);
    EXPECT_EQ(TextOf("Score"), std::to_string(hands - weak));
    Frames(3);
    EXPECT_EQ(backend->Statistics["Top 3 minutes"], hands - weak);
    EXPECT_EQ(TextOf("TopScore"), std::to_string(hands - weak));
    EXPECT_FALSE(ButtonOf("DealButton").Interactable());
    EXPECT_FALSE(Click("DealButton"));
    EXPECT_EQ(GameState::GameHandPlayed, hands);
    // The game is over: its back button leads to the main menu after saving.
    ASSERT_TRUE(Click("GameResult/Box/BackButton"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(Scenario, BetAboveCreditThenBuyingMicroClosesThePopupAndShowsTheCredit) {
    StartTable("Practice", 2, 2.5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("OutOfCoinsPopup"));
    EXPECT_EQ(TextOf("CreditText"), "2");
    ASSERT_TRUE(Click("BuyMicro"));
    Frames(1);
    EXPECT_FALSE(IsShown("OutOfCoinsPopup"));
    EXPECT_EQ(TextOf("CreditText"), "1002");
    ASSERT_TRUE(Click("OKButton"));  // the purchase alert
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(TextOf("CreditText"), "999.5");
}

TEST_F(Scenario, BackDuringTheDealRevealAsksForConfirmationAndNoStays) {
    StartTable("Practice", 100, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Click("BackButton"));
    ASSERT_TRUE(IsShown("AlertExitsDuringHand"));
    ASSERT_TRUE(Click("NoButton"));
    EXPECT_FALSE(IsShown("AlertExitsDuringHand"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GamePlay");
    FinishReveal();
    EXPECT_FALSE(Click("BackButton"));  // not usable during the draw wait
}

TEST_F(Scenario, AConfirmationOpenWhenTheRevealEndsCanStillBeAnswered) {
    StartTable("Practice", 100, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Click("BackButton"));
    FinishReveal();  // the draw wait: only the cards and the draw button, and the open confirmation
    EXPECT_TRUE(ButtonOf("YesButton").Interactable());
    EXPECT_TRUE(ButtonOf("NoButton").Interactable());
    EXPECT_FALSE(ButtonOf("ShowStorePanel").Interactable());
    ASSERT_TRUE(Click("NoButton"));
    ASSERT_TRUE(Click("DealButton"));
}

// Any popup over the table that opens during the deal's reveal keeps its
// buttons when the draw wait switches the rest of the table off: a touch on its
// close button closes it, and then DRAW can be touched.
TEST_F(Scenario, APopupOpenedDuringTheRevealClosesAtATouchInTheDrawWaitAndDrawFollows) {
    struct Case {
        const char* popup;
        const char* close;
        std::function<void()> dealAndOpen;  // the popup shows while the dealt cards are revealed
    };
    const Case cases[] = {
        {"Store", "Hide",
         [this] {
             ASSERT_TRUE(Tap("DealButton"));
             ASSERT_TRUE(Tap("ShowStorePanel"));
         }},
        {"ThankYouForSharing", "OKButton",
         [this] {
             DealChosen(Cards({"2H", "5H", "9H", "JH", "KH"}));  // a flush brings the share offer
             Hold({0, 1, 2, 3, 4});
             ASSERT_TRUE(Click("DealButton"));
             Frames(1);
             // The share is answered only after the next deal has begun.
             facebook->Configure("share", "ok");
             facebook->Configure("share.delay", "15");
             ASSERT_TRUE(Tap("YesButton"));
             ASSERT_TRUE(Tap("DealButton"));
             ASSERT_FALSE(IsShown("ThankYouForSharing"));
             Frames(16);
         }},
        {"AlertExitsDuringHand", "NoButton",
         [this] {
             ASSERT_TRUE(Tap("DealButton"));
             ASSERT_TRUE(Tap("BackButton"));
         }},
        {"KeyHelp", "KeyHelpClose",
         [this] {
             ASSERT_TRUE(Tap("DealButton"));
             engine::Input::TapKey(engine::KeyCode::H);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        StartTable("3 Minutes", 100, 5);
        c.dealAndOpen();
        ASSERT_TRUE(Table().DrawEngine->IsDrawing());
        ASSERT_TRUE(IsShown(c.popup));
        FinishReveal();
        EXPECT_FALSE(ButtonOf("ShowStorePanel").Interactable());  // the rest of the table is off
        EXPECT_FALSE(Tap("HandCardsButtons0")) << "the popup's shade takes touches meant for the table";
        ASSERT_TRUE(Tap(c.close));
        EXPECT_FALSE(IsShown(c.popup));
        ASSERT_TRUE(Tap("DealButton"));
        EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);  // the draw is under way
        FinishReveal();
        EXPECT_TRUE(ButtonOf("ShowStorePanel").Interactable());
        app->StartScene("MainMenu");
        Frames(1);
    }
}

// On a game pad the selection stays on a popup that is open when the draw wait
// begins, and comes back to the cards when it closes.
TEST_F(Scenario, OnATvDeviceAPopupOverTheDrawWaitHoldsTheSelectionUntilItCloses) {
    AndroidTvChecker::SetAndroidTV();
    StartTable("3 Minutes", 100, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Click("ShowStorePanel"));
    EXPECT_EQ(Selected(), "BuyConsumable_mini_2.99");
    engine::Input::TapKey(engine::KeyCode::RightArrow);
    Frames(1);
    EXPECT_EQ(Selected(), "BuyConsumable_standard_4.99");
    FinishReveal();
    EXPECT_EQ(Selected(), "BuyConsumable_standard_4.99");  // where the player left it
    // Moves stay on the store: the cards and DRAW beneath its shade are out of reach.
    for (int i = 0; i < 2; ++i) {
        engine::Input::TapKey(engine::KeyCode::DownArrow);
        Frames(1);
        EXPECT_EQ(Selected(), "WatchAdButton");
    }
    // Up moves inside the store; it does not draw the hand behind it.
    engine::Input::TapKey(engine::KeyCode::UpArrow);
    Frames(1);
    EXPECT_EQ(GameState::DealButtonState, DealButtonState::Draw);
    ASSERT_TRUE(Click("Hide"));
    EXPECT_EQ(Selected(), "HandCardsButtons0");
    engine::Input::TapKey(engine::KeyCode::Return);
    Frames(1);
    EXPECT_TRUE(Table().mHandCardsButtons[0]->GetComponent<HandCard>()->IsCardHeld());
}

TEST_F(Scenario, BackBetweenHandsSavesAndLeaves) {
    StartTable("Practice", 100, 5);
    PlayHand({0, 1, 2, 3, 4});
    ASSERT_TRUE(Click("BackButton"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_TRUE(log->Contains("UserSettings: Saving all settings to local storage"));
}

}  // namespace
