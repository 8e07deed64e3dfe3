/*
 * Checks which reports the analytics calls send to the cloud service and when they are allowed to.
 * The fake cloud records each report as an operation with named fields, and Describe flattens that
 * to one line so a whole run can be compared with a list. Two tests make the same 18 calls with
 * the readiness flag unset and set; the third goes through the real start-up and a change of bet.
 */
#include <gtest/gtest.h>

#include "player/AnalyticsEngine.h"
#include "player/Consts.h"
#include "tests/player/PlayerTestWorld.h"

namespace {
class AnalyticsTest : public PlayerTestWorld {
protected:
    // The order here must match the expected list in EveryOperationSendsItsReport, which compares
    // by position; a call added here needs its line there too.
    void CallEveryOperation() {
        AnalyticsEngine::LogHandPlayed();
        AnalyticsEngine::LogEnterScreen("Store");
        AnalyticsEngine::LogStorePopup();
        AnalyticsEngine::LogBuyClicked("mini_pack");
        // This enumerator is reported as "PadOrKeyboard", so the text sent does not follow the
        // spelling of its name.
        AnalyticsEngine::SetDeviceType(Consts::DeviceType::PadOrKeybaord);
        AnalyticsEngine::SetUserBet("2.5");
        AnalyticsEngine::SetUserCoins("100");
        AnalyticsEngine::SetUsername("AnnLee123");
        AnalyticsEngine::SetUserHandPlayed("7");
        AnalyticsEngine::PostToFacebookStarted("Full House");
        AnalyticsEngine::PostToFacebookSuccess();
        AnalyticsEngine::PostToFacebookFailed();
        AnalyticsEngine::PostToFacebookSuggested();
        AnalyticsEngine::FreeWheelSpin(250);
        AnalyticsEngine::RateUsPopupShown();
        AnalyticsEngine::RateUsClicked("popup");
        AnalyticsEngine::FreeRefill(50.0f);
        AnalyticsEngine::OutOfCoins();
    }
    // Fields keep their recorded order, and an empty value leaves its name in place, as in "screen
    // class= name=Store".
    std::string Describe(const engine::CallRecord& r) {
        std::string out = r.Operation;
        for (const auto& [k, v] : r.Fields) out += " " + k + "=" + v;
        return out;
    }
};
}  // namespace

TEST_F(AnalyticsTest, NothingIsSentBeforeTheServiceIsReady) {
    CallEveryOperation();
    EXPECT_TRUE(cloud->Reports().empty());
}

TEST_F(AnalyticsTest, EveryOperationSendsItsReport) {
    // Setting the flag by hand skips the start-up sequence, so the recorded reports come from the
    // 18 calls alone.
    StartUp::IsCloudmereInitilized = true;
    // The mode decides the gametype value of the hand_played report, "10 Minutes" in this case.
    GameState::GameMode = Consts::GameMode::TenMinutes;
    CallEveryOperation();
    std::vector<std::string> got;
    for (const auto& r : cloud->Reports()) got.push_back(Describe(r));
    const std::vector<std::string> expected = {
        "event name=hand_played parameter=gametype type=text value=10 Minutes",
        "screen class= name=Store",
        "event name=store_popup",
        "event name=buy_clicked parameter=productid type=text value=mini_pack",
        "user_property name=device_type value=PadOrKeyboard",
        "user_property name=bet value=2.5",
        "user_property name=coins value=100",
        "user_id id=AnnLee123",
        "user_property name=hand_played value=7",
        "event name=post_hand_facebook_started parameter=rank type=text value=Full House",
        "event name=post_hand_facebook_success",
        "event name=post_hand_facebook_failed",
        "event name=post_hand_facebook_suggested",
        "event name=free_wheel_spin parameter=win type=int value=250",
        "event name=rateus_popup",
        "event name=rateus_clicked parameter=screen type=text value=popup",
        "event name=free_refill parameter=coins type=double value=50",
        "event name=out_of_coins",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(AnalyticsTest, BetChangesReportTheBetAsGeneralText) {
    StartUp::InitStartUp();
    // Start-up results arrive through the queue, so they must be run before the bet changes or the
    // report would not be sent.
    Settle();
    // 0.1 has no exact binary form; the report must show the short "0.1", without padding zeros or
    // stray digits.
    GameState::Settings->SetBet(0.1);
    const auto reports = cloud->Reports();
    ASSERT_FALSE(reports.empty());
    // Start-up may send reports of its own, so just the latest one is compared.
    EXPECT_EQ(Describe(reports.back()), "user_property name=bet value=0.1");
}
