#include "screens/PreferencesController.h"

#include "platform/Layout.h"
#include "platform/LocalStorage.h"
#include "platform/SceneManager.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "table/GameState.h"

namespace {
using engine::Color;

// A missing or unreadable stored text shows what the settings object holds
// (its constructor has already reset unreadable switches to their defaults).
bool StoredSwitch(const std::string& key, bool fallback) {
    return Encodings::ParseBool(engine::LocalStorage::Current().GetString(key)).value_or(fallback);
}

RadioButton& AddSwitch(engine::Layout& ui, const std::string& name, const std::string& caption, float y) {
    ui.AddText(name + "Label", {300, y, 420, 90}, caption,
               {.fontSize = 40, .color = Color::White(), .alignment = engine::TextAlign::Left, .bold = true});
    engine::ButtonStyle style;
    style.background = Color::White();
    engine::Button& button = ui.AddButton(name, {760, y, 220, 90}, "", {}, style);
    auto& radio = button.gameObject().AddComponent<RadioButton>();
    radio.OnImage = engine::MakeSprite("SwitchOn", Color::RGB(60, 170, 80), "ON", Color::White());
    radio.OffImage = engine::MakeSprite("SwitchOff", Color::RGB(120, 120, 130), "OFF", Color::White());
    button.onClick.AddListener(engine::Bind(&radio, &RadioButton::Taggle));
    return radio;
}
}  // namespace

std::string PreferencesController::SceneName() const { return Consts::Scenes::Preferences; }

void PreferencesController::Start() {
    SceneController::Start();
    const bool soundFallback = GameState::Settings ? GameState::Settings->GetSoundFX() : true;
    const bool tipFallback = GameState::Settings ? GameState::Settings->GetShowTip() : true;
    if (mSoundFXButton) {
        mSoundFXButton->PrefName = Consts::StorageKeys::SoundFX;
        mSoundFXButton->SetState(StoredSwitch(Consts::StorageKeys::SoundFX, soundFallback));
    }
    if (mShowTipButton) {
        mShowTipButton->PrefName = Consts::StorageKeys::ShowTip;
        mShowTipButton->SetState(StoredSwitch(Consts::StorageKeys::ShowTip, tipFallback));
    }
}

void PreferencesController::BuildLayout(engine::GameObject& canvas) {
    engine::Layout ui(canvas);
    auto& controller = canvas.AddComponent<PreferencesController>();
    ui.AddImage("Background", {0, 0, 1280, 720}, Color::RGB(12, 74, 46));
    ui.AddText("TitleText", {0, 60, 1280, 90}, "PREFERENCES",
               {.fontSize = 56, .color = Color::RGB(255, 214, 90), .alignment = engine::TextAlign::Center, .bold = true});
    controller.mSoundFXButton = &AddSwitch(ui, "SoundFXButton", "Sound Effects", 250);
    controller.mShowTipButton = &AddSwitch(ui, "ShowTipButton", "Trainer Tips", 390);
    controller.mBackButton = &ui.AddButton("BackButton", {40, 620, 200, 70}, "BACK",
                                           engine::Bind(static_cast<SceneController*>(&controller),
                                                        &SceneController::OnBackClicked));
}

void PreferencesController::Register() { engine::SceneManager::Register(Consts::Scenes::Preferences, BuildLayout); }
