#pragma once
// Modal focus for screens and popups: DisableAllButtonsBut switches off every
// live control of the screen except the ones kept, and remembers what it switched
// off so that ReverseDisableAllButtonsBut can switch exactly those back on.

#include <vector>

#include "platform/Component.h"
#include "platform/Selectable.h"

class ComponentBase : public engine::Component {
public:
    // Disables every active, enabled selectable of the loaded screen, then enables
    // each control of `keep` (also one that was disabled before). One level only: a
    // second call before the reverse replaces the record.
    void DisableAllButtonsBut(const std::vector<engine::Selectable*>& keep);
    // Enables the controls the last DisableAllButtonsBut disabled, in order.
    void ReverseDisableAllButtonsBut();

protected:
    std::vector<engine::Selectable*> mWasEnabled;
};
