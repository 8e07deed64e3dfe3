/*
 * Shows a switch's state as one of two pictures and passes it to the setting that PrefName
 * selects, on the same path for a press and for the first state set by the screen.
 */
#include "screens/RadioButton.h"

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/LocalStorage.h"
#include "player/Consts.h"
#include "player/GameState.h"

void RadioButton::SetState(bool state) {
    CurrentState = state;
    if (auto* image = GetComponent<engine::Image>()) image->overrideSprite = state ? OnImage : OffImage;
    // The picture has already changed by now, so the switch still flips without settings.
    if (!GameState::Settings) return;
    if (PrefName == Consts::StorageKeys::SoundFX) {
        GameState::Settings->SetSoundFX(state);
    } else if (PrefName == Consts::StorageKeys::ShowTip) {
        GameState::Settings->SetShowTip(state);
    } else if (PrefName == Consts::StorageKeys::Coach) {
        GameState::Settings->SetCoachExact(state);
    }
}

void RadioButton::Taggle() {
    SetState(!CurrentState);
    // "Changes are saved at once": a kill while the screen is open keeps the change.
    engine::LocalStorage::Current().RequestFlush();
}
