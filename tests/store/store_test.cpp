/*
 * Checks the in-game store from its text formatting up to whole purchases played out with a
 * scripted store module. The plain tests call the formatting and price functions directly; the
 * Store fixture writes a credit to local storage, opens the store screen or a table, presses
 * buttons and runs frames so that the module's queued answers arrive. Results are then read from
 * the settings, the labels, the log and the module's list of calls. Order matters: scripted
 * outcomes are set before the button is pressed, and a frame must pass before a purchase is
 * credited.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Clock.h"
#include "platform/LocalStorage.h"
#include "platform/MainThread.h"
#include "platform/SceneManager.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "store/OutOfCoinsPopup.h"
#include "store/Purchaser.h"
#include "store/StoreController.h"
#include "tests/table/TableFixture.h"

using namespace tabletest;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

namespace {

TEST(StoreTexts, CoinCountsHaveGroupSeparators) {
    EXPECT_EQ(StoreController::GetNowCoinsString(1100), "1,100 Coins");
    EXPECT_EQ(StoreController::GetNowCoinsString(25100), "25,100 Coins");
    EXPECT_EQ(StoreController::GetNowCoinsString(750), "750 Coins");
    EXPECT_EQ(StoreController::GetNowCoinsString(1234567), "1,234,567 Coins");
    EXPECT_EQ(StoreController::GetNowCoinsString(0), "0 Coins");
}

// The target is the day's last second, 23:59:59, and not midnight itself: 23:59:59 less 14:37:05
// is 9:22:54, and the last second of the day shows 0:00:00. Hours are not padded.
TEST(StoreTexts, CountdownRunsToLocalMidnight) {
    EXPECT_EQ(StoreController::CountdownText(engine::MakeLocalTime(2026, 5, 4, 14, 37, 5)), "9:22:54");
    EXPECT_EQ(StoreController::CountdownText(engine::MakeLocalTime(2026, 5, 4, 23, 59, 59)), "0:00:00");
    EXPECT_EQ(StoreController::CountdownText(engine::MakeLocalTime(2026, 5, 4, 0, 0, 0)), "23:59:59");
}

// Takes the time passed and the cooldown in minutes, and shows one second less than what remains:
// 5:00 less 1:20 is 3:40, shown as 03:39, so a fresh cooldown starts at 04:59 and not 05:00.
TEST(StoreTexts, CooldownLabelCountsDownMinutesAndSeconds) {
    EXPECT_EQ(StoreController::CooldownText(minutes(1) + seconds(20), 5), "03:39");
    EXPECT_EQ(StoreController::CooldownText(seconds(0), 5), "04:59");
    EXPECT_EQ(StoreController::CooldownText(seconds(59), 3), "02:00");
    // An hour or more shows its hours, and days in front.
    EXPECT_EQ(StoreController::CooldownText(seconds(0), 120), "1:59:59");
    // The cooldown's length picks the format, not the time left: 120:00 less 61:01 leaves 58:59,
    // shown one second less and still with its hour as 0:58:58.
    EXPECT_EQ(StoreController::CooldownText(minutes(61) + seconds(1), 120), "0:58:58");
    // 2885 minutes are two days and five minutes; less the one second, that is 2d 0:04:59.
    EXPECT_EQ(StoreController::CooldownText(seconds(0), 2 * 1440 + 5), "2d 0:04:59");
}

// The SKU is split at the underscore. One without a second piece, or with a piece that is empty or
// not a number, gives an empty optional and not a price of 0.
TEST(Micro, PriceIsTheSecondPieceOfTheSku) {
    EXPECT_DOUBLE_EQ(*OutOfCoinsPopup::PriceOfSku("micro_0.99"), 0.99);
    EXPECT_DOUBLE_EQ(*OutOfCoinsPopup::PriceOfSku("micro_1.99"), 1.99);
    EXPECT_FALSE(OutOfCoinsPopup::PriceOfSku("micro"));
    EXPECT_FALSE(OutOfCoinsPopup::PriceOfSku("micro_abc"));
    EXPECT_FALSE(OutOfCoinsPopup::PriceOfSku("micro_"));
}

// The fraction is cut off, not rounded: 2.999 becomes 299, not 300.
TEST(PurchaserPrice, HundredthsDropTheFraction) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"0.99", 99}, {"1.99", 199}, {"2.999", 299}, {"49.99", 4999}};
    for (const auto& [text, hundredths] : cases) {
        engine::Price price;
        ASSERT_TRUE(engine::Price::Parse(text, price));
        EXPECT_EQ(Purchaser::PriceInHundredths(price), hundredths) << text;
    }
    // The result is unsigned, so a negative price becomes 0 and does not wrap round to a huge
    // amount.
    EXPECT_EQ(Purchaser::PriceInHundredths(engine::Price{-5}), 0u);
}

class Store : public TableFixture {
protected:
    void OpenStoreScreen(double credit) {
        // The settings read the credit from local storage, so it must be stored before the scene
        // starts.
        engine::LocalStorage::Current().SetFloat("Credit", static_cast<float>(credit));
        ASSERT_TRUE(app->StartScene("Store"));
        // After these two frames the store module's answer to the initialisation is still queued,
        // so tests that buy run one more frame first.
        Frames(2);
    }
};

TEST_F(Store, ScreenShowsPromotedPackagesTitleAndFreeCoins) {
    OpenStoreScreen(100);
    EXPECT_TRUE(log->Contains("PLIM: Store Multipiler: 100"));
    EXPECT_EQ(TextOf("Item1NowText"), "1,100 Coins");
    EXPECT_EQ(TextOf("Item2NowText"), "2,000 Coins");
    EXPECT_EQ(TextOf("Item3NowText"), "4,500 Coins");
    EXPECT_EQ(TextOf("Item4NowText"), "25,100 Coins");
    EXPECT_EQ(TextOf("MoreCoinsTitle"), "100% More Coins!!");
    // No advertisement exists: the button says what a press grants, the refill.
    EXPECT_EQ(TextOf("AdFreeCoinsLine2"), "50 Coins");
    EXPECT_EQ(TextOf("AdFreeCoinsLine3"), "Free");
    EXPECT_TRUE(log->Contains("PLIM: Store configured to AllowShowAd"));
    // The countdown to 23:59:59 shows 11:59:59, so the fixture's clock stands at noon.
    EXPECT_EQ(TextOf("TimeText"), "11:59:59");
    EXPECT_TRUE(ButtonOf("WatchAdButton").Interactable());  // no stored refill time
    EXPECT_EQ(Purchaser::Products.size(), 6u);
    EXPECT_EQ(Purchaser::Products[1].ProductName, "Standrd Package");
}

TEST_F(Store, FreeCoinsButtonFollowsTheSwitches) {
    MyRemoteConfig::SetAllowAdWatch(false);
    OpenStoreScreen(100);
    EXPECT_EQ(TextOf("AdFreeCoinsLine3"), "Free");
    EXPECT_EQ(TextOf("AdFreeCoinsLine2"), "50 Coins");
    // With the ad switch alone off the button stayed; with both off it goes. The scene is started
    // again so that the screen sets itself up with the new switch.
    MyRemoteConfig::SetAllowFreeCoins(false);
    ASSERT_TRUE(app->StartScene("Store"));
    Frames(2);
    EXPECT_FALSE(IsShown("WatchAdButton"));
    EXPECT_TRUE(log->Contains("PLIM: Store configured to NOT AllowShowAd or AllowFreeSpin"));
}

// A refill time in the future (a clock set back) counts as now: the ordinary
// cooldown, never years.
TEST_F(Store, ARefillTimeInTheFutureCountsAsNow) {
    MyRemoteConfig::SetAllowAdWatch(false);
    // 24 * 3650 hours is about ten years ahead. Counted as now, it leaves the full five minutes,
    // shown as 04:59, and the stored time is replaced by the current one, so the next opening no
    // longer finds a future time.
    engine::LocalStorage::Current().SetString(
        "LastTimeWatchedAd", Encodings::FormatSortable(engine::Clock::Now() + std::chrono::hours(24 * 3650)));
    OpenStoreScreen(120);
    EXPECT_FALSE(ButtonOf("WatchAdButton").Interactable());
    EXPECT_EQ(TextOf("CooldownText"), "04:59");
    EXPECT_EQ(engine::LocalStorage::Current().GetString("LastTimeWatchedAd"),
              Encodings::FormatSortable(engine::Clock::Now()));
}

TEST_F(Store, FreeRefillCreditsAlertsAndStartsTheCooldown) {
    MyRemoteConfig::SetAllowAdWatch(false);
    OpenStoreScreen(120);
    ASSERT_TRUE(Click("WatchAdButton"));
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 170);
    EXPECT_EQ(TextOf("TitleText"), "Coins Added!");
    EXPECT_EQ(TextOf("MessageText"), "You got 50 free coins!\nYou now have total of 170 coins.");
    Frames(1);
    EXPECT_FALSE(ButtonOf("WatchAdButton").Interactable());
    EXPECT_TRUE(IsShown("TimeToWatchAdAgain"));
    // 80 frames of one second: 5:00 less 1:20 leaves 3:40, shown one second less.
    Frames(80, 1.0);
    EXPECT_EQ(TextOf("CooldownText"), "03:39");
    // 225 more seconds make 305, just past the 300 of the cooldown.
    Frames(3 * 60 + 45, 1.0);
    EXPECT_TRUE(ButtonOf("WatchAdButton").Interactable());
    EXPECT_FALSE(IsShown("TimeToWatchAdAgain"));
}

TEST_F(Store, BuyingAPackageCreditsSavesAndShowsTheAlert) {
    OpenStoreScreen(100);
    Frames(1);  // the module answers the initialisation
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_TRUE(log->Contains("Purchasing product asychronously: 'mini_2.99'"));
    EXPECT_TRUE(log->Contains("PLIM: About to riase purchase complited event: 1"));
    EXPECT_TRUE(log->Contains("STORE IS FAKE!!!!"));
    EXPECT_EQ(TextOf("TitleText"), "Purchase Complited!");
    EXPECT_EQ(TextOf("MessageText"),
              "You have complited the purchase of 1100 Coins.\nYou now have total of 1200 coins.");
}

TEST_F(Store, ReceiptsNeverReachTheLog) {
    store->SetDefaultOutcome(engine::FakePurchasingModule::Outcome::Success);
    OpenStoreScreen(100);
    Frames(1);
    ASSERT_TRUE(Click("BuyConsumable_gold_49.99"));
    Frames(1);
    for (const auto& line : log->Texts()) {
        EXPECT_EQ(line.find("c2ln"), std::string::npos) << line;
        EXPECT_EQ(line.find("TransactionID"), std::string::npos) << line;
    }
    // Shows that the purchase got as far as the validation step, so the search above covered the
    // code that handles the receipt.
    EXPECT_TRUE(log->Contains("Vaultry: validate purchase from vaultry because user not logedin to vaultry"));
}

TEST_F(Store, BuyingBeforeTheModuleIsReadyBuysNothing) {
    OpenStoreScreen(100);  // the initialisation answer is still queued
    // Drops the queued initialisation answer; together with the cleared static pointers this
    // leaves the purchaser as if the store had never answered.
    engine::MainThread::Reset();
    Purchaser::m_StoreController = nullptr;
    Purchaser::m_StoreExtensionProvider = nullptr;
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    // The refused press starts a new initialisation but is not remembered as a purchase: after the
    // second press the credit is 100 + 1100 and not 2300.
    EXPECT_TRUE(log->Contains("BuyProductID FAIL. Not initialized."));
    Frames(1);  // the new attempt completes
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
}

// A store that cannot start says so in answer to a purchase, not on every opening.
TEST_F(Store, TheFreeCoinsButtonGrantsTheFigureItShowsWhateverTheAdSwitch) {
    for (const bool adWatch : {true, false}) {
        MyRemoteConfig::SetAllowAdWatch(adWatch);
        // The first round leaves a refill time behind, and with it the button would still be
        // cooling down in the second.
        engine::LocalStorage::Current().DeleteKey("LastTimeWatchedAd");
        OpenStoreScreen(120);
        const double before = GameState::Settings->GetCredit();
        EXPECT_EQ(TextOf("AdFreeCoinsLine2"), "50 Coins") << adWatch;
        ASSERT_TRUE(Click("WatchAdButton"));
        EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), before + 50) << adWatch;
        EXPECT_EQ(TextOf("MessageText"),
                  "You got 50 free coins!\nYou now have total of " + Encodings::FormatGeneral(before + 50) + " coins.")
            << adWatch;
    }
}

TEST_F(Store, InitialisationFailureOnTheStoreScreenShowsTheFailureAlert) {
    store->SetInitializationFailure(engine::InitializationFailureReason::PurchasingUnavailable);
    OpenStoreScreen(100);
    Frames(1);
    EXPECT_TRUE(log->Contains("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"));
    EXPECT_TRUE(IsShown("OnBuyFinishedAlert"));
    EXPECT_EQ(TextOf("TitleText"), "Purchase Failed!");
    EXPECT_EQ(TextOf("MessageText"), "Please try again later.");
    ASSERT_TRUE(Click("OKButton"));
    store->SetInitializationFailure(engine::InitializationFailureReason::PurchasingUnavailable);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(1);  // the new attempt fails too
    EXPECT_TRUE(IsShown("OnBuyFinishedAlert"));
    EXPECT_EQ(TextOf("TitleText"), "Purchase Failed!");
    EXPECT_EQ(TextOf("MessageText"), "Please try again later.");
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 100);
}

TEST_F(Store, TheTablesPanelRaisesNoAlertWhenNoPurchaseWasAsked) {
    store->SetInitializationFailure(engine::InitializationFailureReason::PurchasingUnavailable);
    StartTable("Practice", 100, 1.25);
    Frames(2);
    // The same failure as on the store screen, but here nobody has opened the store or asked to
    // buy, so it is logged and not shown.
    EXPECT_TRUE(log->Contains("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"));
    EXPECT_FALSE(IsShown("OnBuyFinishedAlert"));
}

TEST_F(Store, ABuyBeforeTheStoreIsReadyGetsAShortMessage) {
    // The answer to the initialisation comes 30 frames late, beyond the two that OpenStoreScreen
    // runs, so the press meets a store that is still starting, not one that has failed.
    store->SetDelayFrames(30);
    OpenStoreScreen(100);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    EXPECT_TRUE(IsShown("OnBuyFinishedAlert"));
    EXPECT_EQ(TextOf("TitleText"), "Store Not Ready");
    EXPECT_EQ(TextOf("MessageText"), "The store is still starting.\nPlease try again in a moment.");
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 100);
}

TEST_F(Store, APendingPurchaseWaitsForTheStoreAndIsCreditedWhenReleased) {
    store->SetNextPurchase(engine::FakePurchasingModule::Outcome::Pending);
    OpenStoreScreen(100);
    Frames(1);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(5);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 100);
    EXPECT_FALSE(IsShown("OnBuyFinishedAlert"));
    EXPECT_EQ(store->PendingCount(), 1);
    EXPECT_EQ(store->ReleasePending(), 1);
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_EQ(TextOf("TitleText"), "Purchase Complited!");
}

// A store re-delivers a purchase it was never told is finished; the id stored
// with the credit keeps it from being credited again, after a restart too.
TEST_F(Store, ATransactionDeliveredAgainIsCreditedOnce) {
    OpenStoreScreen(100);
    Frames(1);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(1);
    ASSERT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_NE(engine::LocalStorage::Current().GetString("ProcessedTransactions").find("GPA.0000-1001"),
              std::string::npos);
    // Replacing the settings discards what was held in memory, so the credit and the processed ids
    // now come from local storage, as after a restart.
    GameState::Settings = std::make_unique<UserSettings>();  // a new run reads both back
    ASSERT_TRUE(store->Redeliver());
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_TRUE(log->Contains("PLIM: Transaction GPA.0000-1001 was already credited; not crediting it again"));
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));  // a new transaction still counts
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 2300);
}

// Between screens before start-up has made the settings there is no credit to
// add a purchase to: it stays open at the store until it is credited, once, and
// only then is the store told it is finished.
TEST_F(Store, APurchaseDeliveredBeforeTheSettingsExistIsCreditedOnceTheyDo) {
    // Held pending so that the test decides when it is delivered: after the settings are gone.
    store->SetNextPurchase(engine::FakePurchasingModule::Outcome::Pending);
    OpenStoreScreen(100);
    Frames(1);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    ASSERT_TRUE(app->StartScene("MainMenu"));  // a screen that reads no settings
    Frames(1);
    GameState::Settings.reset();
    ASSERT_EQ(store->ReleasePending(), 1);
    Frames(1);
    ASSERT_TRUE(store->Redeliver());  // the store tries again meanwhile
    Frames(3);
    // A reference to the store's list, so the counts further down also see calls added later.
    const auto& calls = store->Calls();
    // Two deliveries, the release and the repeat, are both answered with Pending because there is
    // no credit to add to; nothing is confirmed and the stored 100 is unchanged.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ProcessPurchase mini_2.99 -> Pending"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmPendingPurchase mini_2.99"), 0);
    EXPECT_EQ(engine::LocalStorage::Current().GetFloat("Credit"), 100.0f);

    GameState::Settings = std::make_unique<UserSettings>();  // start-up reads the stored balances
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ConfirmPendingPurchase mini_2.99"), 1);
    EXPECT_NE(engine::LocalStorage::Current().GetString("ProcessedTransactions").find("GPA.0000-1001"),
              std::string::npos);
    Frames(3);
    ASSERT_TRUE(store->Redeliver());
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 1200);
    EXPECT_TRUE(log->Contains("PLIM: Transaction GPA.0000-1001 was already credited; not crediting it again"));
}

TEST_F(Store, CancelledPurchaseOnlyLogs) {
    store->SetNextPurchase(engine::FakePurchasingModule::Outcome::Fail, engine::PurchaseFailureReason::UserCancelled);
    OpenStoreScreen(100);
    Frames(1);
    ASSERT_TRUE(Click("BuyConsumable_mini_2.99"));
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 100);
    // Unlike a store that cannot start, a cancelled purchase raises no alert.
    EXPECT_FALSE(IsShown("OnBuyFinishedAlert"));
    EXPECT_TRUE(log->Contains("OnPurchaseFailed: FAIL. Product: 'mini_2.99', PurchaseFailureReason: UserCancelled"));
}

TEST_F(Store, UnknownProductIsNotBought) {
    OpenStoreScreen(100);
    Frames(1);
    Find("Purchaser")->GetComponent<Purchaser>()->BuyConsumable("mega_99.99");
    EXPECT_TRUE(log->Contains(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase"));
}

TEST_F(Store, BuyingMicroFromTheTableClosesThePopupAndShowsTheNewCredit) {
    // A credit of 3 cannot pay the bet of 5, which opens the popup. The micro package adds 1000,
    // and the next deal takes 5: 1003, then 998.
    StartTable("Practice", 3, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(IsShown("OutOfCoinsPopup"));
    EXPECT_TRUE(log->Contains("PLIM: Showing micro package for sku: micro_0.99"));
    ASSERT_TRUE(Click("BuyMicro"));
    Frames(1);
    EXPECT_FALSE(IsShown("OutOfCoinsPopup"));
    EXPECT_TRUE(log->Contains("PLIM: OutOfCoinsHide!"));
    EXPECT_EQ(TextOf("CreditText"), "1003");
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(TextOf("CreditText"), "998");
}

TEST_F(Store, MicroSkuFromTheRemoteValue) {
    // Both values are set before the table starts; the label takes the price from the SKU's second
    // piece and the coins from the other value, and the credit ends at 3 + 2500.
    MyRemoteConfig::SetMicroPackSKUAndPrice("micro_1.99");
    MyRemoteConfig::SetMicroPackCoins(2500);
    StartTable("Practice", 3, 5);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(TextOf("BuyText"), "Buy Now!\n2500 for 1.99$");
    ASSERT_TRUE(Click("BuyMicro"));
    Frames(1);
    EXPECT_NE(std::find(store->Calls().begin(), store->Calls().end(), "InitiatePurchase micro_1.99"),
              store->Calls().end());
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 2503);
}

TEST_F(Store, UnreadableSkuKeepsTheLabelAndLogs) {
    // This SKU has no price piece, so the line with coins and price is left off the label.
    MyRemoteConfig::SetMicroPackSKUAndPrice("micro");
    StartTable("Practice", 3, 5);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_TRUE(IsShown("OutOfCoinsPopup"));
    EXPECT_EQ(TextOf("BuyText"), "Buy Now!");
}

TEST_F(Store, StoreButtonOfThePopupOpensTheStoreAndBackReturnsToTheTable) {
    StartTable("Practice", 3, 5);
    ASSERT_TRUE(Click("DealButton"));
    ASSERT_TRUE(Click("ShowStore"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Store");
    Frames(1);
    ASSERT_TRUE(Click("BackButton"));
    Frames(1);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "GamePlay");
}

TEST_F(Store, TablePanelOpensAndClosesAndAPurchaseThereShowsTheAlert) {
    StartTable("Practice", 100, 5);
    ASSERT_TRUE(Click("ShowStorePanel"));
    Frames(1);
    // Here Store is a panel within the table's scene, not the scene of that name.
    EXPECT_TRUE(IsShown("Store"));
    EXPECT_EQ(TextOf("Item1NowText"), "1,100 Coins");
    ASSERT_TRUE(Click("BuyConsumable_standard_4.99"));
    Frames(1);
    EXPECT_TRUE(IsShown("OnBuyFinishedAlert"));
    // 100 coins plus the package's 2000; the deal at a bet of 5 then leaves 2095.
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 2100);
    ASSERT_TRUE(Click("OKButton"));
    ASSERT_TRUE(Click("Hide"));
    EXPECT_FALSE(IsShown("Store"));
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(TextOf("CreditText"), "2095");
}

// The table's credit label shows what the panel added as soon as the panel
// closes, not at the next deal; a purchase that completes after that shows
// when its alert closes.
TEST_F(Store, CoinsAddedInTheTablePanelShowOnTheTableWhenItCloses) {
    StartTable("Practice", 100, 5);
    // An ASSERT that fails in here leaves the lambda alone; the test goes on after the call.
    auto buyThenClose = [this](const char* button) {
        ASSERT_TRUE(Tap("ShowStorePanel"));
        ASSERT_TRUE(Tap(button));
        Frames(1);  // the store's answer
        ASSERT_TRUE(Tap("OKButton"));
        ASSERT_TRUE(Tap("Hide"));
        EXPECT_FALSE(IsShown("Store"));
    };
    buyThenClose("BuyConsumable_mini_2.99");
    EXPECT_EQ(TextOf("CreditText"), "1200");
    buyThenClose("WatchAdButton");
    EXPECT_EQ(TextOf("CreditText"), "1250");

    store->SetNextPurchase(engine::FakePurchasingModule::Outcome::Pending);
    ASSERT_TRUE(Tap("ShowStorePanel"));
    ASSERT_TRUE(Tap("BuyConsumable_mini_2.99"));
    Frames(2);
    ASSERT_TRUE(Tap("Hide"));
    // The purchase is still pending, so closing the panel has nothing new to show. The 1100 coins
    // arrive after the release, and closing the alert brings the label from 1250 to 2350.
    EXPECT_EQ(TextOf("CreditText"), "1250");
    EXPECT_EQ(store->ReleasePending(), 1);
    Frames(1);
    ASSERT_TRUE(IsShown("OnBuyFinishedAlert"));
    ASSERT_TRUE(Tap("OKButton"));
    EXPECT_EQ(TextOf("CreditText"), "2350");
}

}  // namespace
