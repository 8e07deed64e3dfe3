#pragma once
// A check box: a value, a change event, and a check mark graphic enabled while on.

#include "platform/Event.h"
#include "platform/Selectable.h"

namespace engine {

class Image;

class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    Image* graphic = nullptr;  // the check mark

    bool IsOn() const { return mIsOn; }
    // Raises onValueChanged when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnSubmit() override;
    const char* KindName() const override { return "Toggle"; }

private:
    void ShowGraphic() const;
    bool mIsOn = false;
};

}  // namespace engine
