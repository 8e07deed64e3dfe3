// The free-spin screen: a spin pays its sector, starts the cooldown and locks the wheel.
#include "MenuTestWorld.h"
#include "platform/FortuneWheel.h"
#include "player/Encodings.h"
#include "store/FreeWheelController.h"

namespace {

class FreeWheelTest : public MenuTestWorld {
protected:
    engine::FortuneWheel& Wheel() { return *Object("WheelController").GetComponent<engine::FortuneWheel>(); }
    // Looks the text up under the alert itself, so an object of the same name elsewhere on the
    // screen cannot be read by mistake. The child must exist.
    std::string AlertText(const std::string& name) {
        return Object("FinishAlert").FindChild(name)->GetComponent<engine::Text>()->GetText();
    }
    void TearDown() override {
        // The forced sector is static and outlives the scene, so it is put back to -1 here;
        // otherwise one test's sector could carry over into the next.
        engine::FortuneWheel::ForceNextSector(-1);
        MenuTestWorld::TearDown();
    }
};

// The sector the wheel stops on (-1: the result comes without a stopping sector),
// its coins, credit before, credit after.
struct SpinCase {
    int sector;
    int win;
    double before;
    double after;
};

class FreeWheelSpinTest : public FreeWheelTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(FreeWheelSpinTest, TheWinIsCreditedSavedAndAnnounced) {
    const auto& c = GetParam();
    // Credit and hands played are stored before the launch, so that start-up finds them. The
    // amounts are whole numbers a float holds exactly, which keeps the exact comparison of 40 +
    // 250 with 290 valid.
    storage->SetFloat("Credit", static_cast<float>(c.before));
    storage->SetInt("HandPlayed", 12);
    Launch("FreeWheel2", 10);
    ASSERT_TRUE(Object("SpinButton").ActiveSelf());
    const auto spunAt = engine::Clock::Now();
    if (c.sector >= 0) {
        engine::FortuneWheel::ForceNextSector(c.sector);
        ASSERT_TRUE(Click("SpinButton"));
        Frames(60 * 10);  // the wheel comes to rest
    } else {
        // Raises the end-of-spin event by hand with no sector reached. The win is then 0, but the
        // cooldown, the alert and the report are still expected.
        Wheel().onSpinEnd.Raise();
        Frames(1);
    }

    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), c.after);
    // The cooldown starts at the moment the wheel stopped.
    const auto stored = Encodings::ParseDateTime(storage->GetString("LastFreeSpin"));
    ASSERT_TRUE(stored.has_value());
    // The lower bound is cut to whole seconds because the stored text may lose the fraction: a
    // spin at 9:00:00.17 stored as 9:00:00 would otherwise seem to come before the click.
    EXPECT_GE(*stored, std::chrono::floor<std::chrono::seconds>(spunAt));
    EXPECT_LE(*stored, engine::Clock::Now());
    ASSERT_TRUE(Object("FinishAlert").ActiveInHierarchy());
    EXPECT_EQ(AlertText("TitleText"), "YOU ARE A WINNER!");
    EXPECT_EQ(AlertText("MessageText"),
              "You have won " + std::to_string(c.win) +
                  " free coins!\n\nPlease come back latter and spin again for more free coins!");
    // Saved with the backend copy.
    const auto* upload = backend->Script().LastCall("update_data");
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->Field("Data.LastFreeSpin"), storage->GetString("LastFreeSpin"));
    int reports = 0;
    for (const auto& call : cloud->Calls())
        if (call.Operation == "event" && call.Field("name") == "free_wheel_spin" &&
            call.Field("value") == std::to_string(c.win))
            ++reports;
    // Exactly one report with this win: a wrong value leaves the count at 0, a handler that runs
    // twice makes it 2.
    EXPECT_EQ(reports, 1);
    // No second spin on this visit.
    EXPECT_FALSE(Object("SpinButton").ActiveSelf());
    EXPECT_FALSE(Wheel().CanSpin());
}

// The win goes into the test name, giving Win250 and Win0, so a further case needs a different win
// to keep the names unique.
INSTANTIATE_TEST_SUITE_P(Wins, FreeWheelSpinTest, ::testing::Values(SpinCase{1, 250, 40, 290}, SpinCase{-1, 0, 40, 40}),
                         [](const auto& info) { return "Win" + std::to_string(info.param.win); });

TEST_F(FreeWheelTest, AfterTheSpinTheMenuWaitsForTheFullCooldown) {
    storage->SetString("DontShowBJBannerAgain", "True");
    Launch("FreeWheel2", 10);
    ASSERT_TRUE(Click("SpinButton"));
    Frames(60 * 10);
    ASSERT_TRUE(Click("OKButton"));
    ASSERT_TRUE(Click("BackButton"));
    Frames(3);
    ASSERT_EQ(SceneName(), "MainMenu");
    // The cooldown runs from the moment the wheel stopped, and the frames since then have used up
    // some seconds of the twelve hours. Comparing hours and minutes alone keeps the test
    // independent of how long the wheel turned.
    EXPECT_EQ(TextOf("SpinTimeText").substr(0, 6), "11:59:");
    EXPECT_FALSE(ButtonOf("FreeSpinButton").Interactable());
}

TEST_F(FreeWheelTest, InTvModeClosingTheAlertFocusesTheWayOut) {
    // TV mode is set before the launch because the screen already has to choose its first focus by
    // it.
    AndroidTvChecker::SetAndroidTV();
    Launch("FreeWheel2", 10);
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("SpinButton"));
    // Submit acts on the selected object, so it presses the spin button here and the alert's OK
    // button below. The sector is left to chance, as focus does not depend on it.
    app->Events().Submit();
    Frames(60 * 10);
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("OKButton"));
    app->Events().Submit();
    Frames(1);
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("BackButton"));
}

}  // namespace
