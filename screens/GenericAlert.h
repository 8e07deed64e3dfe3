#pragma once
// A title, a message and an OK button. An empty title keeps the previous (or the
// layout's) title; the control to focus on closing in TV mode is kept until a
// later Show names another.

#include <string>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Layout.h"
#include "platform/Text.h"

class GenericAlert : public engine::Component {
public:
    engine::Text* mTitleText = nullptr;
    engine::Text* mMessageText = nullptr;
    engine::Button* mOKButton = nullptr;
    engine::Event<> OnShow;
    engine::Event<> OnHide;
    engine::Selectable* mFocusBackTo = nullptr;

    void Show(const std::string& title, const std::string& message, engine::Selectable* focusbackto = nullptr);
    void Show();
    void Hide();

    // The layouts: a hidden popup named `name` whose box holds "TitleText",
    // "MessageText" and "OKButton" (bound to Hide). AddTo has the menu screens'
    // look (Theme::PopupBox); AddFramedTo the table's and the store's
    // (Theme::FramedPopup), centred, `width` wide, the message `messageInset` in
    // from each side.
    static GenericAlert& AddTo(engine::Layout& parent, const std::string& name, const std::string& title = "",
                               const std::string& message = "");
    static GenericAlert& AddFramedTo(engine::Layout& parent, const std::string& name, float width, float messageInset,
                                     const std::string& title = "");
};
