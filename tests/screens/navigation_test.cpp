/*
 * Checks how screens remember each other and what they do with their buttons. When a screen
 * starts, it reads the stored CurrentScene as its previous screen and then stores its own name
 * there, and going back follows that memory. Leaving the table also saves the settings and uploads
 * them. The last two tests cover the button handling that screens share: the navigation mode set
 * at the start, and switching buttons off and on again. The start step runs within Frames, so a
 * test calls that after StartScene and before it checks anything.
 */
#include <gtest/gtest.h>

#include "platform/Toggle.h"
#include "player/Consts.h"
#include "tests/screens/ScreenTestWorld.h"

namespace {
class NavigationTest : public ScreenTestWorld {};
}  // namespace

TEST_F(NavigationTest, StartStepRemembersThePreviousScreenAndFlushes) {
    storage->SetString("CurrentScene", "Leaderboard");
    ASSERT_TRUE(app->StartScene("MainMenu"));
    // Taken after the scene is started but before any frame runs, so that the flush made by the
    // start step falls between the two counts.
    const int flushes = storage->FlushCount();
    Frames();
    auto* menu = app->ActiveScene()->Root().GetComponent<NamedScreen>();
    EXPECT_EQ(menu->PrevScene(), "Leaderboard");
    EXPECT_EQ(storage->GetString("CurrentScene"), "MainMenu");
    EXPECT_GE(storage->FlushCount(), flushes + 1);
    EXPECT_TRUE(StartUp::IsGameJustLoaded());
    // The mark for a freshly loaded game lasts through the first screen and is gone once a second
    // one has loaded.
    Load("Store");
    EXPECT_FALSE(StartUp::IsGameJustLoaded());
}

TEST_F(NavigationTest, BackRoutes) {
    struct Route {
        std::vector<std::string> visits;  // screens loaded in order, the first started
        std::string after;                // where back leads from the last one
    } routes[] = {
        {{"MainMenu", "Store"}, "MainMenu"},
        {{"MainMenu", "GamePlay", "Store"}, "GamePlay"},
        {{"MainMenu", "GamePlay"}, "MainMenu"},
        {{"MainMenu", "Preferences"}, "MainMenu"},
    };
    for (const auto& r : routes) {
        // Each route gets a new application, while the storage lives on. What the last route left
        // in CurrentScene is therefore still there when the next one starts.
        app.reset();
        app = std::make_unique<engine::Application>();
        ASSERT_TRUE(app->StartScene(r.visits.front()));
        Frames();
        // Each load overwrites the remembered screen, so only the last step counts: after
        // MainMenu, GamePlay, Store the way back from Store leads to GamePlay.
        for (size_t i = 1; i < r.visits.size(); ++i) Load(r.visits[i]);
        ASSERT_EQ(Current(), r.visits.back());
        Back();
        EXPECT_EQ(Current(), r.after) << r.visits.back();
    }
}

TEST_F(NavigationTest, ScreenThatRemembersItselfGoesBackToTheMainMenu) {
    // The remembered screen is the one being opened. Following it would lead back to the same
    // screen for ever, so the main menu is used instead.
    storage->SetString("CurrentScene", "Store");
    ASSERT_TRUE(app->StartScene("Store"));
    Frames();
    Back();
    EXPECT_EQ(Current(), "MainMenu");
}

TEST_F(NavigationTest, NothingRememberedGoesBackToTheMainMenu) {
    ASSERT_TRUE(app->StartScene("Leaderboard"));
    Frames();
    Back();
    EXPECT_EQ(Current(), "MainMenu");
}

TEST_F(NavigationTest, BackFromTheTableSavesAndUploads) {
    ASSERT_TRUE(app->StartScene("MainMenu"));
    Frames();
    Settle();  // logged in
    // Set by hand so that the uploads to the cloud are let through.
    StartUp::IsCloudmereInitilized = true;
    Load("GamePlay");
    GameState::Settings->SetCredit(42.5);
    // Calls made by the login and by loading the table are dropped here, so the counts below
    // belong to the way back alone.
    backend->Script().ClearCalls();
    cloud->Script().ClearCalls();
    const int flushes = storage->FlushCount();
    Back();
    EXPECT_EQ(Current(), "MainMenu");
    EXPECT_TRUE(log->Contains("UserSettings: Saving all settings to local storage"));
    EXPECT_GE(storage->FlushCount(), flushes + 1);
    EXPECT_EQ(backend->Script().CallCount("update_data"), 1);
    const auto reports = cloud->Reports();
    // An assertion and not an expectation, because the lines below index the first two reports.
    // Their order is part of the check: coins, then hands played.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[0].Field("name"), "coins");
    EXPECT_EQ(reports[0].Field("value"), "42.5");
    EXPECT_EQ(reports[1].Field("name"), "hand_played");
    EXPECT_EQ(reports[1].Field("value"), "0");
}

TEST_F(NavigationTest, ButtonNavigationFollowsTvMode) {
    // The scene gets a button inside an inactive panel, and both a toggle and a button that start
    // with explicit navigation. The start step has to overwrite the mode of every button, hidden
    // ones included, and leave the toggle as it was.
    engine::SceneManager::Register("Store", [](engine::GameObject& canvas) {
        BuildPlain(canvas, "Store");
        engine::Layout ui(canvas);
        engine::Layout hidden = ui.AddPanel("HiddenPopup", {0, 0, 100, 100}, engine::Color::Black());
        hidden.AddButton("HiddenButton", {0, 0, 50, 50}, "X");
        auto& toggle = ui.AddToggle("SomeToggle", {0, 0, 50, 50}, "T", false);
        engine::Navigation explicitNav;
        explicitNav.mode = engine::NavigationMode::Explicit;
        toggle.SetNavigation(explicitNav);
        hidden.Object().SetActive(false);
        canvas.FindChild("Other")->GetComponent<engine::Button>()->SetNavigation(explicitNav);
    });
    // Touch mode comes first, since nothing in the loop switches TV mode off again. The
    // application is rebuilt each time so that the start step runs under the new mode.
    for (bool tv : {false, true}) {
        if (tv) AndroidTvChecker::SetAndroidTV();
        app.reset();
        app = std::make_unique<engine::Application>();
        ASSERT_TRUE(app->StartScene("Store"));
        app->Events().SetFirstSelectedGameObject(Find("Other"));
        Frames();
        const auto expected = tv ? engine::NavigationMode::Automatic : engine::NavigationMode::None;
        for (const char* name : {"BackButton", "Other", "HiddenButton"})
            EXPECT_EQ(Find(name)->GetComponent<engine::Button>()->GetNavigation().mode, expected) << name << tv;
        EXPECT_EQ(Find("SomeToggle")->GetComponent<engine::Toggle>()->GetNavigation().mode,
                  engine::NavigationMode::Explicit);
        // A first selection was set above, yet outside TV mode nothing may be selected.
        if (!tv) {
            EXPECT_EQ(app->Events().CurrentSelectedGameObject(), nullptr);
        }
    }
}

TEST_F(NavigationTest, DisableAllButtonsButAndItsReverse) {
    engine::SceneManager::Register("MainMenu", [](engine::GameObject& canvas) {
        BuildPlain(canvas, "MainMenu");
        engine::Layout ui(canvas);
        for (const char* name : {"A", "B", "KeptA", "KeptB", "OffBefore", "OffBeforeKept"})
            ui.AddButton(name, {0, 0, 10, 10}, name);
        ui.AddToggle("Check", {0, 0, 10, 10}, "", false);
    });
    ASSERT_TRUE(app->StartScene("MainMenu"));
    Frames();
    auto button = [this](const char* name) -> engine::Selectable* {
        return Find(name)->GetComponent<engine::Selectable>();
    };
    // Two buttons are off beforehand, one of them on the list to keep. They show whether the
    // reverse step restores only what the screen itself switched off.
    button("OffBefore")->SetEnabled(false);
    button("OffBeforeKept")->SetEnabled(false);
    auto* screen = app->ActiveScene()->Root().GetComponent<NamedScreen>();

    screen->DisableAllButtonsBut({button("KeptA"), button("OffBeforeKept")});
    for (const char* name : {"BackButton", "Other", "A", "B", "Check", "OffBefore"})
        EXPECT_FALSE(button(name)->Enabled()) << name;
    for (const char* name : {"KeptA", "OffBeforeKept"}) EXPECT_TRUE(button(name)->Enabled()) << name;
    // Despite its name this button is not in the list passed above, so it goes off with the rest.
    EXPECT_FALSE(button("KeptB")->Enabled());

    screen->ReverseDisableAllButtonsBut();
    // OffBeforeKept stays on: being on the list switched it on, and the reverse step does not
    // return it to its earlier state.
    for (const char* name : {"BackButton", "Other", "A", "B", "Check", "KeptA", "KeptB", "OffBeforeKept"})
        EXPECT_TRUE(button(name)->Enabled()) << name;
    EXPECT_FALSE(button("OffBefore")->Enabled());

    // A second reverse does nothing: the record was emptied.
    button("A")->SetEnabled(false);
    screen->ReverseDisableAllButtonsBut();
    EXPECT_FALSE(button("A")->Enabled());
}
