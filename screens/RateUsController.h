#pragma once
// The invitation to rate the app in its store.

#include <string>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Layout.h"
#include "platform/Toggle.h"

class RateUsController : public engine::Component {
public:
    engine::Button* mRateButton = nullptr;
    engine::Button* mCloseButton = nullptr;
    engine::Selectable* mFocusBackTo = nullptr;
    engine::Toggle* DontShowAgainToggle = nullptr;

    void Show();
    void Hide();
    // Opens the app's store page; the popup stays open.
    void OpenRatePage();
    void DontShowAgainStateChanged(bool newstate);

    // The layout: a hidden popup named `name` (Theme::FramedPopup) with
    // "RateButton" (OpenRatePage), "CloseButton" (Hide) and "DontShowAgainToggle".
    static RateUsController& AddTo(engine::Layout& parent, const std::string& name = "RateUs");

private:
    engine::Event<bool>::Id mToggleListener = 0;
};
