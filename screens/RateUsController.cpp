/*
 * Shows and hides the popup that asks for a rating, opens the store page, and stores the player's
 * wish not to be asked again. AddTo builds it hidden and binds its two buttons; Show reveals it
 * and starts listening to the toggle.
 */
#include "screens/RateUsController.h"

#include "platform/Device.h"
#include "platform/Services.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/BuildSettings.h"
#include "player/GameState.h"
#include "screens/Theme.h"

void RateUsController::Show() {
    AnalyticsEngine::RateUsPopupShown();
    gameObject().SetActive(true);
    if (mRateButton) mRateButton->Select();
    // The id stays 0 until the listener is added, so showing the popup again does not add a second
    // one and store each change twice.
    if (DontShowAgainToggle && mToggleListener == 0)
        mToggleListener = DontShowAgainToggle->onValueChanged.AddListener(
            engine::Bind(this, &RateUsController::DontShowAgainStateChanged));
}

void RateUsController::Hide() {
    gameObject().SetActive(false);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mFocusBackTo) mFocusBackTo->Select();
}

void RateUsController::OpenRatePage() {
    if (engine::Services::HasDevice()) engine::Services::DeviceInfo().OpenURL(BuildSettings::AppStorePageUrl);
    // The click is counted even when there is no device service to open the page.
    AnalyticsEngine::RateUsClicked("popup");
}

void RateUsController::DontShowAgainStateChanged(bool newstate) {
    if (GameState::Settings) GameState::Settings->SetDontShowRateUsBannerAgain(newstate);
}

RateUsController& RateUsController::AddTo(engine::Layout& parent, const std::string& name) {
    using engine::TextAlign;
    engine::Layout box = Theme::FramedPopup(parent, name, {370, 180, 540, 340});
    // FramedPopup returns the inner box. The controller goes on its parent, the dimmer, so that
    // Show and Hide switch the whole popup and not just the box.
    auto& rate = box.Object().Parent()->AddComponent<RateUsController>();
    box.AddText("Title", {0, 20, 540, 44}, "Enjoying the trainer?",
                Theme::Label(32, Theme::InkTable, TextAlign::Center, true));
    box.AddText("Message", {30, 72, 480, 70}, "A rating in the store helps us a lot.\nIt only takes a moment!",
                Theme::Label(box.Portrait() ? 23 : 22, Theme::InkTable));
    rate.mRateButton =
        &box.AddButton("RateButton", {50, 160, 210, 60}, "RATE NOW",
                       engine::Bind(&rate, &RateUsController::OpenRatePage), Theme::FramedGoldButton(26));
    rate.mCloseButton = &box.AddButton("CloseButton", {280, 160, 210, 60}, "LATER",
                                       engine::Bind(&rate, &RateUsController::Hide), Theme::FramedGreyButton());
    rate.DontShowAgainToggle = &box.AddToggle("DontShowAgainToggle", {120, 250, 320, 44}, "Don't show again", false, {},
                                              Theme::Label(box.Portrait() ? 23 : 22, Theme::InkTable, TextAlign::Left));
    return rate;
}
