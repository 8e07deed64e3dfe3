#include "screens/PreferencesController.h"

#include "platform/LocalStorage.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"

namespace {
using engine::Color;

// A missing or unreadable stored text shows what the settings object holds
// (its constructor has already reset unreadable switches to their defaults).
bool StoredSwitch(const std::string& key, bool fallback) {
    return Encodings::ParseBool(engine::LocalStorage::Current().GetString(key)).value_or(fallback);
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
    if (mCoachButton) {
        mCoachButton->PrefName = Consts::StorageKeys::Coach;
        mCoachButton->SetState(GameState::Settings && GameState::Settings->GetCoachExact());
    }
}
