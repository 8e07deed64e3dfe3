#pragma once
// A yes/no confirmation. The screen that uses it binds the Yes button's action;
// No hides the box and raises OnNoClicked.

#include <string>

#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/ComponentBase.h"

class AlertBox : public ComponentBase {
public:
    engine::Event<> OnNoClicked;
    engine::Button* mYesButton = nullptr;
    engine::Button* mNoButton = nullptr;
    engine::Text* mMessageText = nullptr;

    // Shows the panel; in TV mode No gets the focus.
    void Show();
    void Hide();

    // The layout: a hidden popup named `name` (Theme::FramedPopup) whose box holds
    // "Title", "Message", "YesButton" (the screen binds it) and "NoButton" (Hide).
    static AlertBox& AddTo(engine::Layout& parent, const std::string& name, const std::string& title,
                           const std::string& message, const std::string& yesLabel, const std::string& noLabel);
};
