#pragma once
// The offer, after a strong hand, to share the app on Facebook for a bonus.

#include <optional>
#include <string>

#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/ComponentBase.h"

class DoubleWinByPost : public ComponentBase {
public:
    engine::Event<> OnDoubleYourWinYesClicked;
    engine::Event<> OnDoubleYourWinNoClicked;
    engine::Button* mYesButton = nullptr;
    engine::Button* mNoButton = nullptr;
    // Its text as laid out is the template: {0} the hand's rank, {1} twice its win.
    engine::Text* mMessage = nullptr;
    engine::Event<> OnShow;
    engine::Event<> OnHide;

    void Show();
    void Hide();
    void OnYesClicked();
    void OnNoClicked();

    bool IsVisible() const { return gameObject().ActiveSelf(); }

    // The layout: the hidden popup "DoubleYourWinsByPost" (Theme::FramedPopup);
    // the showing screen binds OnDoubleYourWinYesClicked.
    static DoubleWinByPost& AddTo(engine::Layout& parent);

private:
    std::optional<std::string> mTemplate;
};
