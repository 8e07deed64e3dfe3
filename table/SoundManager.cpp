/*
 * Lets table code reach the scene's sound manager through one file-wide pointer, set when a
 * manager wakes and cleared when it is destroyed. The play calls share one gate, which checks the
 * source pointer before reading the stored preference.
 */
#include "table/SoundManager.h"

#include <stdexcept>

#include "platform/LocalStorage.h"
#include "player/Consts.h"
#include "player/Encodings.h"

namespace {
SoundManager* gCurrent = nullptr;
}

SoundManager& SoundManager::GetSoundManager() {
    if (gCurrent == nullptr) throw std::logic_error("No SoundManager added to the scene!");
    return *gCurrent;
}

void SoundManager::Awake() { gCurrent = this; }

// Clears the pointer only if it still names this object, so a manager that woke later stays
// reachable.
void SoundManager::OnDestroy() {
    if (gCurrent == this) gCurrent = nullptr;
}

bool SoundManager::CheckSoundSettings() const {
    const std::string text = engine::LocalStorage::Current().GetString(Consts::StorageKeys::SoundFX);
    return Encodings::ParseBool(text).value_or(false);
}

void SoundManager::Play(engine::AudioSource* source) {
    if (source != nullptr && CheckSoundSettings()) source->Play();
}

void SoundManager::PlayCardFlip() { Play(CardFlipSound); }
void SoundManager::PlayBeep() { Play(Beep1Sound); }
void SoundManager::PlayCoinsDrop1() { Play(CoinsDrop1Sound); }
