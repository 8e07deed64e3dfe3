/*
 * Popups are found by walking the object tree, so one counts as showing only while it is active.
 */
#include "screens/Popup.h"

#include "platform/GameObject.h"

Popup* Popup::Holding(const engine::GameObject& object) {
    // An object inside a hidden popup has no showing popup, whatever its parents hold.
    if (!object.ActiveInHierarchy()) return nullptr;
    return object.GetComponentInParent<Popup>();
}

Popup* Popup::Topmost(const engine::Scene& scene) {
    // Later in the tree draws over earlier.
    const auto showing = scene.FindObjectsOfType<Popup>(false);
    return showing.empty() ? nullptr : showing.back();
}

engine::Selectable* Popup::FirstControl() const {
    for (auto* control : GetComponentsInChildren<engine::Selectable>(false))
        if (control->IsInteractable()) return control;
    return nullptr;
}
