#pragma once
// Marks a popup's shade: a panel over the whole screen that takes every pointer
// touch meant for what lies beneath. While it shows, the player can reach only
// its own controls, so a screen that switches its controls off for a while
// leaves these on; a player is never left behind a popup that cannot close.

#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/Selectable.h"

class Popup : public engine::Component {
public:
    // The showing popup that holds `object` (itself included), if any.
    static Popup* Holding(const engine::GameObject& object);
    // The showing popup drawn over all others on the scene, if any.
    static Popup* Topmost(const engine::Scene& scene);
    // Its first control that can be pressed, in tree order.
    engine::Selectable* FirstControl() const;
};
