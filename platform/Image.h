#pragma once
// A coloured rectangle or a picture. The override picture, when set, is shown
// instead of the picture (buttons showing a card face). A raycast target blocks
// pointer clicks to whatever lies beneath it (popup panels).

#include "platform/Component.h"
#include "platform/Sprite.h"

namespace engine {

class Image : public Component {
public:
    SpritePtr sprite;
    SpritePtr overrideSprite;
    Color color = Color::White();  // tint of the picture, or the fill without one
    bool raycastTarget = true;

    // The picture drawn: the override picture if set, else the picture.
    const SpritePtr& ActiveSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

}  // namespace engine
