#pragma once
// The banner that promotes the companion blackjack trainer on the main menu. In
// TV mode it makes itself the only pressable thing on the screen while it shows;
// closing gives back exactly the buttons it took.

#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Layout.h"
#include "platform/Toggle.h"
#include "screens/ComponentBase.h"

class BJBanner : public ComponentBase {
public:
    engine::Event<> OnHide;
    engine::Button* CloseButton = nullptr;
    engine::Button* DownloadButton = nullptr;
    engine::Toggle* DontShowAgainToggle = nullptr;

    bool IsVisible() const { return mIsVisible; }

    void Start() override;
    void Update() override;

    void Show();
    void Hide();
    // Opens the companion app's store page; the banner stays open.
    void Download();
    void DontShowAgainChanged(bool newstate);

    // The reusable layout piece: a hidden full-screen panel named `name` with
    // "CloseButton", "DownloadButton" and "DontShowAgainToggle" (bound at Start).
    static BJBanner& AddTo(engine::Layout& parent, const std::string& name = "BJBanner");

private:
    std::vector<engine::Button*> mMadeUninteractable;
    bool mIsVisible = false;
    bool mIsAndroidTV = false;
};
