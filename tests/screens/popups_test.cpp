/*
 * Tests the four popups on a plain main menu that holds all of them at once. Each test fetches a
 * popup by its object name, shows it, clicks through the event system and then checks visibility,
 * focus, stored flags and reports. TV mode is the main divide: it decides whether most popups move
 * the focus, and whether the banner takes over the other buttons. Because the popups share one
 * scene, some button names occur twice, and a lookup by name has to allow for that.
 */
#include <gtest/gtest.h>

#include "screens/AlertBox.h"
#include "screens/BJBanner.h"
#include "screens/GenericAlert.h"
#include "screens/RateUsController.h"
#include "tests/screens/ScreenTestWorld.h"

namespace {
class PopupsTest : public ScreenTestWorld {
protected:
    void SetUp() override {
        ScreenTestWorld::SetUp();
        engine::SceneManager::Register("MainMenu", [](engine::GameObject& canvas) {
            BuildPlain(canvas, "MainMenu");
            engine::Layout ui(canvas);
            GenericAlert::AddTo(ui, "GenericAlert", "Notice", "");
            AlertBox::AddTo(ui, "ExitAlert", "Leave the table?", "A hand is in progress.", "LEAVE", "STAY");
            RateUsController::AddTo(ui, "RateUs");
            BJBanner::AddTo(ui, "BJBanner");
        });
        // The scene can only start once its builder is registered, and the frames let the
        // components start before a test uses them.
        ASSERT_TRUE(app->StartScene("MainMenu"));
        Frames();
    }
    // The name must exist in the scene and its object must carry a T, as the result is
    // dereferenced without a check.
    template <class T>
    T& Popup(const char* name) {
        return *Find(name)->GetComponent<T>();
    }
    engine::Button& ButtonOf(const char* name) { return *Find(name)->GetComponent<engine::Button>(); }
    engine::GameObject* Selected() { return app->Events().CurrentSelectedGameObject(); }
};
}  // namespace

TEST_F(PopupsTest, GenericAlertKeepsItsTitleOnAnEmptyOne) {
    auto& alert = Popup<GenericAlert>("GenericAlert");
    int shows = 0;
    alert.OnShow.AddListener([&] { ++shows; });
    alert.Show("Coins Added!", "1100 coins were added.");
    alert.Hide();
    // An empty title means "leave it as it is", while the message is always replaced.
    alert.Show("", "Your purchase failed.");
    EXPECT_TRUE(Find("GenericAlert")->ActiveSelf());
    EXPECT_EQ(alert.mTitleText->GetText(), "Coins Added!");
    EXPECT_EQ(alert.mMessageText->GetText(), "Your purchase failed.");
    EXPECT_EQ(shows, 2);
}

TEST_F(PopupsTest, GenericAlertHandsFocusBackInTvMode) {
    AndroidTvChecker::SetAndroidTV();
    auto& alert = Popup<GenericAlert>("GenericAlert");
    int hides = 0;
    alert.OnHide.AddListener([&] { ++hides; });
    // The last argument names the control that gets the focus back when the alert closes.
    alert.Show("Coins Added!", "", &ButtonOf("BackButton"));
    EXPECT_EQ(Selected(), Find("OKButton"));
    alert.Hide();
    alert.Show("", "again");  // no focus control: the earlier one stays
    ASSERT_TRUE(app->Events().Click(*Find("OKButton")));
    EXPECT_FALSE(Find("GenericAlert")->ActiveSelf());
    EXPECT_EQ(Selected(), Find("BackButton"));
    // One from the direct Hide and one from the click on OK, so both ways of closing raise the
    // event.
    EXPECT_EQ(hides, 2);
}

TEST_F(PopupsTest, AlertBoxNoRaisesOnNoClickedOnce) {
    auto& box = Popup<AlertBox>("ExitAlert");
    int noes = 0, yeses = 0;
    box.OnNoClicked.AddListener([&] { ++noes; });
    box.mYesButton->onClick.AddListener([&] { ++yeses; });
    box.Show();
    EXPECT_EQ(Selected(), nullptr);  // touch: no focus moved
    ASSERT_TRUE(app->Events().Click(*Find("NoButton")));
    EXPECT_EQ(noes, 1);
    EXPECT_EQ(yeses, 0);
    EXPECT_FALSE(Find("ExitAlert")->ActiveSelf());
    // The same box is shown again in TV mode, where the focus must move to the button that stays
    // at the table.
    AndroidTvChecker::SetAndroidTV();
    box.Show();
    EXPECT_EQ(Selected(), Find("NoButton"));
}

TEST_F(PopupsTest, RateUsReportsOpensTheStoreAndStoresTheFlag) {
    // Without this mark the reports checked below would not be sent.
    StartUp::IsCloudmereInitilized = true;
    auto& rate = Popup<RateUsController>("RateUs");
    rate.Show();
    EXPECT_EQ(Selected(), Find("RateButton"));  // in every mode
    ASSERT_TRUE(app->Events().Click(*Find("RateButton")));
    EXPECT_TRUE(Find("RateUs")->ActiveSelf());  // stays open
    EXPECT_EQ(device->OpenedUrls().size(), 1u);
    rate.DontShowAgainToggle->SetIsOn(true);
    EXPECT_EQ(storage->GetString("DontShowRateUsBannerAgain"), "True");
    std::vector<std::string> events;
    for (const auto& r : cloud->Reports()) events.push_back(r.Field("name") + ":" + r.Field("value"));
    // Showing the popup reports first, without a value, and the rating click follows with "popup"
    // as its value. Changing the toggle adds no report.
    EXPECT_EQ(events, (std::vector<std::string>{"rateus_popup:", "rateus_clicked:popup"}));
    ASSERT_TRUE(app->Events().Click(*Find("CloseButton")));
    EXPECT_FALSE(Find("RateUs")->ActiveSelf());
}

TEST_F(PopupsTest, BannerTakesOverTheScreenInTvModeAndGivesItBack) {
    auto& banner = Popup<BJBanner>("BJBanner");
    ButtonOf("YesButton").SetInteractable(false);  // switched off by the screen itself
    int hides = 0;
    banner.OnHide.AddListener([&] { ++hides; });
    banner.Show();
    Frames();
    EXPECT_TRUE(banner.IsVisible());
    EXPECT_TRUE(ButtonOf("Other").Interactable());
    // TV mode starts while the banner is already open. The banner must notice this in its own
    // updates, as Show is not called again.
    AndroidTvChecker::SetAndroidTV();
    Frames();
    EXPECT_FALSE(ButtonOf("Other").Interactable());
    EXPECT_FALSE(ButtonOf("BackButton").Interactable());
    EXPECT_FALSE(ButtonOf("OKButton").Interactable());  // hidden popups' buttons too
    EXPECT_TRUE(banner.DownloadButton->Interactable());
    EXPECT_TRUE(banner.CloseButton->Interactable());
    EXPECT_EQ(Selected(), Find("DownloadButton"));
    ASSERT_TRUE(app->Events().Click(*Find("DownloadButton")));
    EXPECT_TRUE(banner.IsVisible());
    EXPECT_EQ(device->OpenedUrls().size(), 1u);
    // The rating popup has a CloseButton too, so the search starts from the parent of the banner's
    // own button and not from the whole scene.
    ASSERT_TRUE(app->Events().Click(*banner.CloseButton->gameObject().Parent()->FindChild("CloseButton")));
    EXPECT_FALSE(banner.IsVisible());
    EXPECT_EQ(hides, 1);
    EXPECT_TRUE(ButtonOf("Other").Interactable());
    EXPECT_TRUE(ButtonOf("OKButton").Interactable());
    // The banner gives back only what it took. This button was off before it opened, so it has to
    // stay off.
    EXPECT_FALSE(ButtonOf("YesButton").Interactable());
}

TEST_F(PopupsTest, BannerToggleShowsAndStoresTheFlag) {
    GameState::Settings->SetDontShowBJBannerAgain(true);
    auto& banner = Popup<BJBanner>("BJBanner");
    banner.Show();
    Frames();
    EXPECT_TRUE(banner.DontShowAgainToggle->IsOn());
    // The toggle is already on, so it is turned off first. Both stored values then come from a
    // real change.
    banner.DontShowAgainToggle->SetIsOn(false);
    EXPECT_EQ(storage->GetString("DontShowBJBannerAgain"), "False");
    banner.DontShowAgainToggle->SetIsOn(true);
    EXPECT_EQ(storage->GetString("DontShowBJBannerAgain"), "True");
}
