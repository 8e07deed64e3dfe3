#pragma once
// The "Preferences" screen: two switches, sound effects and trainer tips.

#include <string>

#include "platform/GameObject.h"
#include "screens/RadioButton.h"
#include "screens/SceneController.h"

class PreferencesController : public SceneController {
public:
    std::string SceneName() const override;
    void Start() override;

    RadioButton* mSoundFXButton = nullptr;
    RadioButton* mShowTipButton = nullptr;
    // The coach: on when exact values decide the tip.
    RadioButton* mCoachButton = nullptr;
};
