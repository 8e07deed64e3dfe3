#pragma once
// A push button; its label is the first Text among its children.

#include "platform/Event.h"
#include "platform/Selectable.h"

namespace engine {

class Text;

class Button : public Selectable {
public:
    Event<> onClick;

    // Raises onClick when the button is interactable and its object active.
    void Press();
    void OnSubmit() override { Press(); }
    const char* KindName() const override { return "Button"; }

    Text* Label() const;
};

}  // namespace engine
