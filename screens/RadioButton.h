#pragma once
// An on/off picture switch bound to one stored preference by name ("SoundFX",
// "ShowTip"); a press flips it and stores the new value at once. A switch with
// another name only changes its picture.

#include <string>

#include "platform/Component.h"
#include "platform/Sprite.h"

class RadioButton : public engine::Component {
public:
    bool CurrentState = false;
    engine::SpritePtr OffImage;
    engine::SpritePtr OnImage;
    std::string PrefName;

    void SetState(bool state);
    // Bound to the switch's click.
    void Taggle();
};
