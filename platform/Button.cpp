/*
 * Raises the click event for accepted presses and looks the label up on demand.
 */
#include "platform/Button.h"

#include "platform/Text.h"

namespace engine {

void Button::Press() {
    if (IsInteractable()) onClick.Raise();
}

Text* Button::Label() const { return gameObject().GetComponentInChildren<Text>(true); }

}  // namespace engine
