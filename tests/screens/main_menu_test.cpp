// The main menu as a player meets it: the real layout, a manual clock, fake services.
#include <chrono>
#include <cmath>
#include <tuple>

#include "MenuTestWorld.h"
#include "player/BuildSettings.h"
#include "player/Encodings.h"
#include "screens/MainMenu.h"

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Tests fill storage and set remote values first, then call Launch, run frames, and read back the
// widgets, the storage, the log and the calls the fake cloud recorded. Values meant for start-up
// have to be in place before Launch.
class MainMenuTest : public MenuTestWorld {
protected:
    // Uses the same sortable text form that the tests compare the stored value with, so both sides
    // have to keep one formatter.
    void SetLastSpin(engine::LocalTime t) { storage->SetString("LastFreeSpin", Encodings::FormatSortable(t)); }
    // A returning player whose banner is off, so the menu is not covered.
    void NoBanner() { storage->SetString("DontShowBJBannerAgain", "True"); }
    // Counts the recorded cloud calls whose operation and one field both match exactly. Expecting
    // 1 therefore proves both that a report was sent and that it was not repeated.
    int Reports(const std::string& operation, const std::string& field, const std::string& value) {
        int n = 0;
        for (const auto& c : cloud->Calls())
            if (c.Operation == operation && c.Field(field) == value) ++n;
        return n;
    }
};

// Time since the last spin, cooldown hours, the label, and whether the spin button can be pressed.
struct CountdownCase {
    // Negative for a spin in the future: the test subtracts it from the current time, so -36 hours
    // stores a spin 36 hours ahead.
    std::chrono::seconds sinceSpin;
    double cooldownHours;
    // The parts are not padded with zeros, and the text is empty once the spin is ready.
    const char* label;
    bool canSpin;
};

// Each row of the table runs as its own test, named Case0, Case1 and so on by position, so a row
// inserted in the middle renames those after it.
class SpinCountdownTest : public MainMenuTest, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(SpinCountdownTest, LabelAndButtonFollowTheCooldown) {
    const auto& c = GetParam();
    NoBanner();
    SetLastSpin(engine::Clock::Now() - c.sinceSpin);
    MyRemoteConfig::SetFreeSpinCooldownHours(c.cooldownHours);
    // With time moving, three frames could take a second off the label and break the exact
    // comparison.
    Launch("MainMenu", 3, 0.0);  // the clock stands still
    EXPECT_EQ(TextOf("SpinTimeText"), c.label);
    EXPECT_EQ(ButtonOf("FreeSpinButton").Interactable(), c.canSpin);
}

// In the first row 12:00:00 less 11:52:51 leaves seven minutes and nine seconds, "0:7:9". The
// 1e300 row fits a cooldown held to 36500 days: less the hour already gone, that is 36499 days and
// 23 hours. A NaN cooldown acts as none, so the label is empty and the button open.
INSTANTIATE_TEST_SUITE_P(Cooldowns, SpinCountdownTest,
                         ::testing::Values(CountdownCase{hours(11) + minutes(52) + seconds(51), 12, "0:7:9", false},
                                           // 29 hours left: the whole day leads.
                                           CountdownCase{hours(1), 30, "1d 5:0:0", false},
                                           // A last spin in the future (a clock set back) counts as now.
                                           CountdownCase{-hours(36), 12, "12:0:0", false},
                                           CountdownCase{-hours(24 * 366), 12, "12:0:0", false},
                                           CountdownCase{-hours(24 * 3653), 12, "12:0:0", false},
                                           CountdownCase{hours(12), 12, "", true},  // just run out
                                           CountdownCase{hours(13), 12, "", true},
                                           // Remote values out of reason neither crash nor open the wheel early.
                                           CountdownCase{hours(1), 1e300, "36499d 23:0:0", false},
                                           CountdownCase{hours(1), std::nan(""), "", true}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The corrected time has to be written back. If a future spin were merely read as now, the full
// cooldown would start again at each check until the clock caught up with the stored time.
TEST_F(MainMenuTest, ALastSpinInTheFutureIsStoredAsNow) {
    NoBanner();
    const auto future = engine::Clock::Now() + hours(24 * 365);
    SetLastSpin(future);
    // The zero step keeps the clock where it was, so the time formatted after the launch equals
    // the one the menu stored.
    Launch("MainMenu", 1, 0.0);
    EXPECT_EQ(storage->GetString("LastFreeSpin"), Encodings::FormatSortable(engine::Clock::Now()));
    EXPECT_TRUE(log->Contains("PLIM: The last free spin " + Encodings::FormatSortable(future) +
                              " is in the future; it counts as now"));
}

TEST_F(MainMenuTest, TheSpinButtonWakesUpWhenTheCooldownEnds) {
    NoBanner();
    // Two seconds short of the 12 hours, so the test sees the locked button first and then the
    // change without leaving the screen.
    SetLastSpin(engine::Clock::Now() - (hours(11) + minutes(59) + seconds(58)));
    Launch("MainMenu", 1, 0.0);
    EXPECT_EQ(TextOf("SpinTimeText"), "0:0:2");
    EXPECT_FALSE(ButtonOf("FreeSpinButton").Interactable());
    // These frames have to carry the clock past the two seconds left; the menu must notice the end
    // by itself, with no reload.
    Frames(4 * 60);
    EXPECT_EQ(TextOf("SpinTimeText"), "");
    EXPECT_TRUE(ButtonOf("FreeSpinButton").Interactable());
}

TEST_F(MainMenuTest, WhileTheBannerShowsTheSpinButtonIsLeftAlone) {
    // A new player: the banner shows on the first screen and the cooldown has run out.
    Launch();
    ASSERT_TRUE(Object("BJBanner").ActiveSelf());
    // With the cooldown over, an uncovered menu would switch the button on again. Still finding it
    // off after two frames shows that the menu skips the button while the banner is up.
    ButtonOf("FreeSpinButton").SetInteractable(false);
    Frames(2);
    EXPECT_FALSE(ButtonOf("FreeSpinButton").Interactable());
}

TEST_F(MainMenuTest, FreeSpinsSwitchedOffHideTheButton) {
    NoBanner();
    // Set before the launch; both the button and its countdown label must go, or a label without a
    // button would remain.
    MyRemoteConfig::SetAllowFreeSpins(false);
    Launch();
    EXPECT_FALSE(Object("FreeSpinButton").ActiveSelf());
    EXPECT_FALSE(Object("SpinTimeText").ActiveSelf());
}

TEST_F(MainMenuTest, ShowsNameAndCreditEveryFrame) {
    NoBanner();
    ReturningPlayer("AnnLee123");
    storage->SetFloat("Credit", 1234.5f);
    // A played hand keeps the stored credit out of the starting-coins rule, which would otherwise
    // replace 1234.50.
    storage->SetInt("HandPlayed", 3);
    Launch();
    EXPECT_EQ(TextOf("UsernameText"), "AnnLee123");
    EXPECT_EQ(TextOf("MoneyText"), "1234.50");
    // Two decimals, the amount as written rounded half away from zero.
    const struct {
        double credit;
        const char* text;
    } cases[] = {{7, "7.00"}, {100.125, "100.13"}, {2.675, "2.68"}, {-1.25, "-1.25"}, {0.004, "0.00"}};
    // The credit changes behind the menu's back, and one frame must be enough to show it. 100.125
    // is exact in binary, so rounding half to even would give 100.12. 2.675 is held as slightly
    // less than written, so rounding the binary value would give 2.67.
    for (const auto& c : cases) {
        GameState::Settings->SetCredit(c.credit);
        Frames(1);
        EXPECT_EQ(TextOf("MoneyText"), c.text) << c.credit;
    }
}

// Coins gained before the first hand, remote starting coins, and the credit that follows.
struct StartingCreditCase {
    double earned;
    double remoteStartingCoins;
    // The earned coins plus the starting coins in force: 250 and 500 give 750, 1000 and 20 give
    // 1020.
    double credit;
    // False where the remote value leaves the credit as it was: either it equals the built-in 100
    // or it is NaN and is ignored.
    bool logged;
};

class StartingCreditTest : public MainMenuTest, public ::testing::WithParamInterface<StartingCreditCase> {};

// The credit is treated as a starting part and an earned part. A new remote value replaces the
// first and keeps the second, even when the starting part shrinks.
TEST_P(StartingCreditTest, OnlyTheStartingPartFollowsTheRemoteValue) {
    const auto& c = GetParam();
    NoBanner();
    Launch("MainMenu", 1);                                                // start-up grants the built-in 100
    if (c.earned > 0) GameState::Settings->AddWinningToCredit(c.earned);  // a purchase, say
    MyRemoteConfig::SetStartingCoins(c.remoteStartingCoins);
    // More than one frame, so that a rule applied again on each frame would show up as a second
    // log line or a wrong credit.
    Frames(3);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), c.credit);
    const std::string line =
        "PLIM: No hand played yet, Setting credit acroding to remote config to: " + Encodings::FormatGeneral(c.credit);
    EXPECT_EQ(log->Count(line), c.logged ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Credits, StartingCreditTest,
    ::testing::Values(StartingCreditCase{0, 500, 500, true}, StartingCreditCase{0, 100, 100, false},
                      StartingCreditCase{250, 500, 750, true}, StartingCreditCase{250, 100, 350, false},
                      StartingCreditCase{1000, 20, 1020, true}, StartingCreditCase{0, std::nan(""), 100, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainMenuTest, EarnedCoinsSurviveARestartAndTheRuleStopsAfterTheFirstHand) {
    NoBanner();
    Launch("MainMenu", 1);
    GameState::Settings->AddWinningToCredit(250);  // a wheel win before any hand
    Frames(1);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 350);

    // The next launch fetches a higher starting credit.
    app.reset();
    // The static game and start-up state is reset as in a new process, while the fixture's storage
    // stays. The earned 250 must therefore come back from what was saved.
    GameState::ResetForTests();
    StartUp::ResetForTests();
    app = std::make_unique<engine::Application>();
    MyRemoteConfig::SetStartingCoins(500);
    Launch("MainMenu", 2);
    // The new 500 plus the earned 250; the old starting 100 must not be counted as earned.
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 750);

    // After the first hand the credit is the player's own.
    GameState::Settings->SetLifeTimeHandPlayed();
    // If the rule still ran, this lower value would bring the credit down to 350.
    MyRemoteConfig::SetStartingCoins(100);
    Frames(2);
    EXPECT_DOUBLE_EQ(GameState::Settings->GetCredit(), 750);
}

// TV mode sets the selection, turns on button navigation and sends a report. All of it hangs on
// the first directional input, so a touch player sees none of it.
TEST_F(MainMenuTest, TheFirstDirectionalInputEntersTvModeOnce) {
    NoBanner();
    Launch();
    ASSERT_FALSE(AndroidTvChecker::IsAndroidOrFireTv());
    EXPECT_EQ(ButtonOf("LoadStore").GetNavigation().mode, engine::NavigationMode::None);

    engine::Input::SetAxisSource("Vertical", -1);
    Frames(1);
    // Back to rest for a frame, so the horizontal push below is a new input and not the same one
    // held on.
    engine::Input::SetAxisSource("Vertical", 0);
    Frames(1);
    EXPECT_TRUE(AndroidTvChecker::IsAndroidOrFireTv());
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("LoadPracticeGame"));
    for (const char* name : {"LoadStore", "LoadLeaderboard", "QuiteGame", "FreeSpinButton"})
        EXPECT_EQ(ButtonOf(name).GetNavigation().mode, engine::NavigationMode::Automatic) << name;

    // A second input, held for three frames, must not report the player's input kind again.
    engine::Input::SetAxisSource("Horizontal", 1);
    Frames(3);
    engine::Input::SetAxisSource("Horizontal", 0);
    EXPECT_EQ(Reports("user_property", "value", "PadOrKeyboard"), 1);
}

TEST_F(MainMenuTest, InTvModeTheMenuOpensOnThePracticeButton) {
    NoBanner();
    // Already in TV mode at launch, the menu must select a button by itself; no key is pressed
    // here.
    AndroidTvChecker::SetAndroidTV();
    Launch();
    EXPECT_EQ(app->Events().CurrentSelectedGameObject(), &Object("LoadPracticeGame"));
}

// Ten frames on the menu give one fetch, and coming back from another screen gives the second. The
// log is not cleared between visits, so the counts add up.
TEST_F(MainMenuTest, EachVisitFetchesTheRemoteConfigurationOnce) {
    NoBanner();
    Launch("MainMenu", 10);
    EXPECT_EQ(log->Count("PLIM: Calling remote config fetch"), 1);
    ASSERT_TRUE(Click("LoadLeaderboard"));
    Frames(2);
    ASSERT_TRUE(Click("BackButton"));
    Frames(5);
    ASSERT_EQ(SceneName(), "MainMenu");
    EXPECT_EQ(log->Count("PLIM: Calling remote config fetch"), 2);
}

TEST_F(MainMenuTest, NoFetchWhileTheServiceIsNotReady) {
    NoBanner();
    cloud->Configure("status", "UnavailableOther");
    Launch("MainMenu", 10);
    EXPECT_EQ(log->Count("PLIM: Calling remote config fetch"), 0);
}

TEST_F(MainMenuTest, TheModeButtonsStartTheTable) {
    const std::tuple<const char*, const char*> modes[] = {
        {"LoadPracticeGame", "Practice"}, {"LoadThreeMinutesGame", "3 Minutes"}, {"LoadTenMinutesGame", "10 Minutes"}};
    NoBanner();
    for (const auto& [button, mode] : modes) {
        app->StartScene("MainMenu");
        Frames(2);
        // Left over from an unfinished hand; without this the Deal expected below could simply be
        // the value that was there before.
        GameState::DealButtonState = DealButtonState::Draw;
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(SceneName(), "GamePlay");
        EXPECT_EQ(GameState::GameMode, mode);
        EXPECT_EQ(GameState::DealButtonState, DealButtonState::Deal);
        EXPECT_EQ(Reports("screen", "name", mode), 1) << mode;
    }
}

TEST_F(MainMenuTest, TheOtherButtonsOpenTheirScreens) {
    const std::tuple<const char*, const char*> routes[] = {{"LoadPrefences", "Preferences"},
                                                           {"LoadLeaderboard", "Leaderboard"},
                                                           {"LoadStore", "Store"},
                                                           {"FreeSpinButton", "FreeWheel2"}};
    NoBanner();
    for (const auto& [button, scene] : routes) {
        // The previous click left the menu, so each route starts from a newly loaded one.
        app->StartScene("MainMenu");
        Frames(2);
        ASSERT_TRUE(Click(button));
        EXPECT_EQ(SceneName(), scene);
        EXPECT_EQ(Reports("screen", "name", scene), 1) << scene;
    }
}

TEST_F(MainMenuTest, SharingRatingAndQuitting) {
    NoBanner();
    Launch();
    ASSERT_TRUE(Click("ShareApp"));
    EXPECT_EQ(share->Subject, "Vantorel");
    EXPECT_EQ(share->Title, "Vantorel");
    EXPECT_EQ(share->Text,
              "The best video poker trainer. free to download and play\n" + BuildSettings::AppStorePageUrl);

    ASSERT_TRUE(Click("RateUs"));
    EXPECT_EQ(device->OpenedUrls(), std::vector<std::string>{BuildSettings::AppStorePageUrl});
    EXPECT_EQ(Reports("event", "name", "rateus_clicked"), 1);

    // Checked before the click, so the later request can only come from the quit button.
    EXPECT_FALSE(device->QuitRequested());
    ASSERT_TRUE(Click("QuiteGame"));
    EXPECT_TRUE(device->QuitRequested());
}

TEST_F(MainMenuTest, TheBannerShowsOnTheFirstScreenOfANewPlayerOnly) {
    Launch();
    EXPECT_TRUE(Object("BJBanner").ActiveSelf());
    ASSERT_TRUE(Click("LoadStore"));
    // Same process and same player: the banner must stay away although the player did not switch
    // it off.
    app->StartScene("MainMenu");
    Frames(2);
    EXPECT_FALSE(Object("BJBanner").ActiveSelf());
}

class FacebookTest : public MainMenuTest {
protected:
    // Reads the caption from the button's child text; the result is used unchecked, so the layout
    // must keep a text under LoginButton.
    std::string Caption() { return Object("LoginButton").GetComponentInChildren<engine::Text>(true)->GetText(); }
};

TEST_F(FacebookTest, LoginRenamesThePlayerAfterTheBackendAccepts) {
    NoBanner();
    // The login has to work from the id and name alone.
    facebook->Profile = {{"id", "10001"}, {"name", "Mira Stone"}};  // no email
    Launch("MainMenu", 10);
    EXPECT_EQ(Caption(), "Login");
    ASSERT_TRUE(Click("LoginButton"));
    Frames(10);
    EXPECT_TRUE(log->Contains("PLIM: Facebook Already LogedIn? False"));
    EXPECT_TRUE(log->Contains("public_profile"));
    EXPECT_TRUE(log->Contains("10001"));
    EXPECT_TRUE(log->Contains("Mira Stone"));
    EXPECT_EQ(GameState::Username(), "Mira Stone");
    EXPECT_EQ(TextOf("UsernameText"), "Mira Stone");
    EXPECT_EQ(Caption(), "Logout");
}

// Leaving Facebook must not leave the Facebook name behind, so one name update goes to the backend
// as part of the logout.
TEST_F(FacebookTest, LogoutAsksForANewRandomNameFirst) {
    NoBanner();
    facebook->Configure("logged_in", "true");
    Launch("MainMenu", 10);
    EXPECT_EQ(Caption(), "Logout");
    // Start-up may already have sent a name, so the test compares with this count and not with
    // zero.
    const int updatesBefore = backend->Script().CallCount("update_name");
    ASSERT_TRUE(Click("LoginButton"));
    Frames(10);
    EXPECT_TRUE(log->Contains("PLIM: Facebook Already LogedIn? True"));
    EXPECT_EQ(backend->Script().CallCount("update_name"), updatesBefore + 1);
    EXPECT_FALSE(facebook->IsLoggedIn());
    EXPECT_EQ(Caption(), "Login");
}

// The two failures come at different stages: first the login itself is cancelled, then the login
// succeeds but the profile request fails. Neither may touch the player's name.
TEST_F(FacebookTest, ACancelledLoginAndAGraphErrorChangeNothing) {
    NoBanner();
    ReturningPlayer("AnnLee123");
    Launch("MainMenu", 10);
    facebook->Configure("login", "cancel");
    ASSERT_TRUE(Click("LoginButton"));
    Frames(5);
    EXPECT_TRUE(log->Contains("PLIM: User cancelled login"));

    facebook->Configure("login", "ok");
    facebook->Configure("api", "fail:Graph is down");
    ASSERT_TRUE(Click("LoginButton"));
    Frames(5);
    EXPECT_TRUE(log->Contains("Graph is down"));
    EXPECT_EQ(GameState::Username(), "AnnLee123");
}

// The span passed in is negative while time is left, and the text shows its size without the sign.
TEST(MainMenuCountdown, FieldsAreTheSpansPartsWithDaysInFront) {
    EXPECT_EQ(MainMenu::FormatSpinCountdown(-(minutes(7) + seconds(9))), "0:7:9");
    EXPECT_EQ(MainMenu::FormatSpinCountdown(-(hours(29))), "1d 5:0:0");
    EXPECT_EQ(MainMenu::FormatSpinCountdown(-(hours(24 * 3650) + hours(12) + seconds(3))), "3650d 12:0:3");
    // Fractions of a second are cut off, not rounded: rounding 23:59:59.9 up would give a whole
    // day.
    EXPECT_EQ(MainMenu::FormatSpinCountdown(-(hours(23) + minutes(59) + seconds(59) + std::chrono::milliseconds(900))),
              "23:59:59");
}

}  // namespace
