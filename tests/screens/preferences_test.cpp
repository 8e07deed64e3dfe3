/*
 * Opens the real preferences layout over fake services and checks that each control, the stored
 * text and the setting or deck in use agree. Tests put values in storage, open the screen, click
 * or press keys, and then read the pictures, the labels and the storage. Opening the screen again
 * makes it read storage afresh, which is how stored and unknown values are tested. The deck tests
 * add a fake set of card decks that has to be installed before the screen opens.
 */
#include <gtest/gtest.h>

#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Services.h"
#include "platform/fakes/FakeCardDecks.h"
#include "player/AndroidTvChecker.h"
#include "player/CardDeckChoice.h"
#include "player/Consts.h"
#include "screens/PreferencesController.h"
#include "screens/PreferencesLayout.h"
#include "tests/screens/ScreenTestWorld.h"

namespace {
class PreferencesTest : public ScreenTestWorld {
protected:
    // Registers the layout on each call, so a test can call this again to rebuild the screen from
    // storage. The ASSERT leaves just this helper, not the test that called it.
    void Open() {
        engine::SceneManager::Register(Consts::Scenes::Preferences, BuildPreferencesLayout);
        ASSERT_TRUE(app->StartScene("Preferences"));
        Frames();
    }
    // Gives the name of the sprite now shown, which is how the tests tell SwitchOn from SwitchOff.
    // The control must exist and carry an image, as nothing is checked for null.
    std::string Picture(const char* name) { return Find(name)->GetComponent<engine::Image>()->ActiveSprite()->name; }
};
}  // namespace

TEST_F(PreferencesTest, SwitchesShowAndStoreThePreferences) {
    StartUp::InitStartUp();
    storage->SetString("SoundFX", "False");
    // Lower case on purpose: it must be read as on, and opening the screen rewrites it as "True".
    storage->SetString("ShowTip", "true");
    Open();
    EXPECT_EQ(Picture("SoundFXButton"), "SwitchOff");
    EXPECT_EQ(Picture("ShowTipButton"), "SwitchOn");
    EXPECT_EQ(storage->GetString("ShowTip"), "True");
    ASSERT_TRUE(app->Events().Click(*Find("SoundFXButton")));
    EXPECT_EQ(Picture("SoundFXButton"), "SwitchOn");
    EXPECT_EQ(storage->GetString("SoundFX"), "True");
    EXPECT_TRUE(GameState::Settings->GetSoundFX());
    ASSERT_TRUE(app->Events().Click(*Find("ShowTipButton")));
    EXPECT_EQ(storage->GetString("ShowTip"), "False");
    EXPECT_FALSE(GameState::Settings->GetShowTip());
}

// Text that is neither true nor false falls back to the value in the settings, here off, and that
// value replaces the unreadable text in storage.
TEST_F(PreferencesTest, UnreadableStoredSwitchShowsTheSettingsValue) {
    StartUp::InitStartUp();
    GameState::Settings->SetShowTip(false);
    storage->SetString("ShowTip", "maybe");
    Open();
    EXPECT_EQ(Picture("ShowTipButton"), "SwitchOff");
    EXPECT_EQ(storage->GetString("ShowTip"), "False");
}

TEST_F(PreferencesTest, BackReturnsToTheMenu) {
    storage->SetString("CurrentScene", "MainMenu");
    Open();
    Back();
    EXPECT_EQ(Current(), "MainMenu");
    Frames();
    EXPECT_EQ(storage->GetString("CurrentScene"), "MainMenu");
}

// The switch knows its preferences by PrefName. With an unknown name a toggle still flips the
// state and the picture, but storage must stay exactly as it was.
TEST_F(PreferencesTest, SwitchWithAnotherNameOnlyChangesItsPicture) {
    Open();
    auto* radio = Find("SoundFXButton")->GetComponent<RadioButton>();
    radio->PrefName = "Music";
    const auto before = storage->Entries();
    radio->Taggle();
    EXPECT_EQ(storage->Entries(), before);
    EXPECT_EQ(radio->CurrentState, false);
    EXPECT_EQ(Picture("SoundFXButton"), "SwitchOff");
}

namespace {
class DeckPreferencesTest : public PreferencesTest {
protected:
    // The test keeps a pointer to the same fake it installs, so it can ask which deck the screen
    // put in use.
    void SetUp() override {
        PreferencesTest::SetUp();
        decks = std::make_shared<engine::FakeCardDecks>();
        engine::Services::SetDecks(decks);
    }
    std::string Name() { return TextOf("CardsName"); }
    // Answers "(none)" when nothing is selected, so a failed comparison prints a readable name and
    // does not crash.
    std::string Selected() {
        auto* o = app->Events().CurrentSelectedGameObject();
        return o ? o->Name() : "(none)";
    }
    // One frame down and one frame up, so two calls in a row count as two presses.
    void Key(engine::KeyCode key) {
        engine::Input::PressKey(key);
        Frames(1);
        engine::Input::ReleaseKey(key);
        Frames(1);
    }
    std::shared_ptr<engine::FakeCardDecks> decks;
};
}  // namespace

// The deck list is a ring: from Nicu White next gives Oxygen, previous comes back, and previous
// once more wraps round to Standard. Each step must reach the label, the storage and the deck
// service.
TEST_F(DeckPreferencesTest, TheDeckChosenIsStoredShownAtOnceAndReadBack) {
    Open();
    EXPECT_EQ(Name(), "Nicu White");  // the default, none stored
    ASSERT_TRUE(Click("CardsNext"));
    EXPECT_EQ(Name(), "Oxygen");
    EXPECT_EQ(storage->GetString("CardDeck"), "svg-oxygen");
    EXPECT_EQ(decks->InUse(), "svg-oxygen");
    ASSERT_TRUE(Click("CardsPrevious"));
    ASSERT_TRUE(Click("CardsPrevious"));  // from the first to the last
    EXPECT_EQ(Name(), "Standard");
    EXPECT_EQ(decks->InUse(), "svg-standard");

    // The next launch shows the stored deck, on the table and on this screen.
    engine::Services::SetDecks(decks = std::make_shared<engine::FakeCardDecks>());
    // The new fake knows nothing of the earlier choice, so finding svg-standard in use proves it
    // was read from storage.
    CardDeckChoice::ApplyStored();
    EXPECT_EQ(decks->InUse(), "svg-standard");
    Load("MainMenu");
    Load("Preferences");
    EXPECT_EQ(Name(), "Standard");
}

// The check before the screen opens matters: the table must get the default deck even if the
// player does not visit the preferences.
TEST_F(DeckPreferencesTest, AStoredDeckNoLongerInstalledGivesTheDefault) {
    storage->SetString("CardDeck", "svg-gone");
    CardDeckChoice::ApplyStored();
    EXPECT_EQ(decks->InUse(), "svg-nicu-white");
    Open();
    EXPECT_EQ(Name(), "Nicu White");
}

TEST_F(DeckPreferencesTest, KeysReachTheDeckButtons) {
    AndroidTvChecker::SetAndroidTV();
    Open();
    ASSERT_EQ(Selected(), "SoundFXButton");
    // Sound, tips, then the deck row: previous, next.
    for (int i = 0; i < 4 && Selected() != "CardsNext"; ++i) Key(engine::KeyCode::DownArrow);
    // Moving down may land on either button of the deck row; from the previous button one step
    // right reaches next. The loop above stops after four presses, so a broken route fails the
    // test and does not hang it.
    if (Selected() != "CardsNext") Key(engine::KeyCode::RightArrow);
    ASSERT_EQ(Selected(), "CardsNext");
    Key(engine::KeyCode::Return);
    EXPECT_EQ(decks->InUse(), "svg-oxygen");
}

// An empty list is the edge case for stepping and for the preview: there is no deck to step to or
// to draw.
TEST_F(DeckPreferencesTest, WithoutDecksTheRowSaysSoAndItsButtonsAreOff) {
    engine::Services::SetDecks(decks = std::make_shared<engine::FakeCardDecks>(std::vector<engine::CardDeckInfo>{}));
    Open();
    EXPECT_EQ(Name(), "None installed");
    EXPECT_FALSE(Find("CardsNext")->GetComponent<engine::Button>()->IsInteractable());
    EXPECT_FALSE(Find("CardsPreview")->ActiveSelf());
}

// "Changes are saved at once": every change is flushed by the end of its frame,
// so a kill while the screen is open keeps it.
TEST_F(DeckPreferencesTest, EveryChangeIsWrittenThroughAtOnce) {
    StartUp::InitStartUp();
    Open();
    for (const char* control : {"SoundFXButton", "ShowTipButton", "CoachButton", "CardsNext", "SpeedNext", "PayNext"}) {
        // Taken afresh for each control, so a flush caused by one change cannot cover for another
        // that was not written.
        const int flushes = storage->FlushCount();
        ASSERT_TRUE(Click(control)) << control;
        EXPECT_GT(storage->FlushCount(), flushes) << control;
    }
    EXPECT_EQ(storage->GetString("Coach"), "exact");
    EXPECT_EQ(storage->GetString("CardDeck"), "svg-oxygen");
}

// Three steps forward pass Fast and Instant and return to Normal; one step back from there wraps
// round to Instant.
TEST_F(PreferencesTest, TheDealSpeedStepsThroughItsThreeChoicesAndIsStored) {
    StartUp::InitStartUp();
    Open();
    EXPECT_EQ(TextOf("SpeedName"), "Normal");
    const std::pair<const char*, const char*> steps[] = {
        {"Fast", "fast"}, {"Instant", "instant"}, {"Normal", "normal"}};
    for (const auto& [shown, stored] : steps) {
        ASSERT_TRUE(Click("SpeedNext"));
        EXPECT_EQ(TextOf("SpeedName"), shown);
        EXPECT_EQ(storage->GetString("DealSpeed"), stored);
    }
    ASSERT_TRUE(Click("SpeedPrevious"));
    EXPECT_EQ(TextOf("SpeedName"), "Instant");
    storage->SetString("DealSpeed", "warp");  // unknown: normal
    // The second opening reads the changed storage, as the screen already open still holds
    // Instant.
    Open();
    EXPECT_EQ(TextOf("SpeedName"), "Normal");
}

// Six steps from 9/6 visit the other five tables and end at 9/6 again, and one step back wraps to
// 6/5. The label and the settings must agree after each step forward.
TEST_F(PreferencesTest, ThePayTableStepsThroughTheSixTables) {
    StartUp::InitStartUp();
    Open();
    EXPECT_EQ(TextOf("PayName"), "9/6");
    for (const char* name : {"9/5", "8/6", "8/5", "7/5", "6/5", "9/6"}) {
        ASSERT_TRUE(Click("PayNext"));
        EXPECT_EQ(TextOf("PayName"), name);
        EXPECT_EQ(GameState::Settings->GetPayTable(), name);
    }
    ASSERT_TRUE(Click("PayPrevious"));
    EXPECT_EQ(storage->GetString("PayTable"), "6/5");
    storage->SetString("PayTable", "10/7");  // unknown: the game's own
    Open();
    EXPECT_EQ(TextOf("PayName"), "9/6");
}
