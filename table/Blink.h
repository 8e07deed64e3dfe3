#pragma once
// Switches a graphic on and off at a fixed interval in game time, until the
// behaviour is removed.

#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/Text.h"

class Blink : public engine::Component {
public:
    engine::Image* imageToToggle = nullptr;
    float interval = 1.0f;
    float startDelay = 0.5f;
    bool currentState = true;
    bool defaultState = true;
    bool isBlinking = false;
    engine::AudioClipPtr clip;  // optional, played at every toggle

    void Start() override;
    void StartBlink();
    void ToggleState();
};
