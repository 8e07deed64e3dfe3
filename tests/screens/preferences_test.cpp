#include <gtest/gtest.h>

#include "platform/Image.h"
#include "player/Consts.h"
#include "screens/PreferencesController.h"
#include "screens/PreferencesLayout.h"
#include "tests/screens/ScreenTestWorld.h"

namespace {
class PreferencesTest : public ScreenTestWorld {
protected:
    void Open() {
        engine::SceneManager::Register(Consts::Scenes::Preferences, BuildPreferencesLayout);
        ASSERT_TRUE(app->StartScene("Preferences"));
        Frames();
    }
    std::string Picture(const char* name) { return Find(name)->GetComponent<engine::Image>()->ActiveSprite()->name; }
};
}  // namespace

TEST_F(PreferencesTest, SwitchesShowAndStoreThePreferences) {
    StartUp::InitStartUp();
    storage->SetString("SoundFX", "False");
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
