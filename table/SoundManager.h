#pragma once
// The table screen's player of its three sounds. Each sound first reads the
// player's sound preference from storage, so a change made elsewhere counts at once.

#include "platform/AudioSource.h"
#include "screens/ComponentBase.h"

class SoundManager : public ComponentBase {
public:
    engine::AudioSource* CardFlipSound = nullptr;
    engine::AudioSource* Beep1Sound = nullptr;
    engine::AudioSource* CoinsDrop1Sound = nullptr;

    // The sound manager of the current screen; throws std::logic_error
    // ("No SoundManager added to the scene!") when the screen has none.
    static SoundManager& GetSoundManager();

    void PlayCardFlip();
    void PlayBeep();
    void PlayCoinsDrop1();

    // "SoundFX" read fresh from local storage; an unreadable value means off.
    bool CheckSoundSettings() const;

    void Awake() override;
    void OnDestroy() override;

private:
    void Play(engine::AudioSource* source);
};
