/*
 * Stores a check box value and mirrors it in the optional check mark graphic.
 */
#include "platform/Toggle.h"

#include "platform/Image.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    if (on == mIsOn) return;
    // Stored before raising, so a listener that sets the same value again stops at the check
    // above.
    mIsOn = on;
    ShowGraphic();
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    mIsOn = on;
    ShowGraphic();
}

void Toggle::OnSubmit() {
    if (IsInteractable()) SetIsOn(!mIsOn);
}

void Toggle::ShowGraphic() const {
    if (graphic) graphic->SetEnabled(mIsOn);
}

}  // namespace engine
