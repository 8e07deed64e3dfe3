#include "screens/RateUsController.h"

#include "platform/Device.h"
#include "platform/Services.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/BuildSettings.h"
#include "player/GameState.h"
#include "screens/PopupStyle.h"

void RateUsController::Show() {
    AnalyticsEngine::RateUsPopupShown();
    gameObject().SetActive(true);
    if (mRateButton) mRateButton->Select();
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
    AnalyticsEngine::RateUsClicked("popup");
}

void RateUsController::DontShowAgainStateChanged(bool newstate) {
    if (GameState::Settings) GameState::Settings->SetDontShowRateUsBannerAgain(newstate);
}

RateUsController& RateUsController::AddTo(engine::Layout& parent, const std::string& name) {
    engine::Layout panel = PopupStyle::AddShade(parent, name);
    RateUsController& rate = panel.Object().AddComponent<RateUsController>();
    engine::Layout inner = PopupStyle::AddBox(panel, {290, 140, 700, 440});
    inner.AddText("TitleText", {20, 20, 660, 60}, "Enjoying the trainer?", PopupStyle::TitleStyle());
    inner.AddText("MessageText", {40, 90, 620, 120},
                  "If it helps your game, please take a moment to rate it in the store.", PopupStyle::MessageStyle());
    rate.mRateButton =
        &inner.AddButton("RateButton", {90, 230, 240, 80}, "RATE NOW",
                         engine::Bind(&rate, &RateUsController::OpenRatePage), PopupStyle::PrimaryButton());
    rate.mCloseButton = &inner.AddButton("CloseButton", {370, 230, 240, 80}, "LATER",
                                         engine::Bind(&rate, &RateUsController::Hide), PopupStyle::SecondaryButton());
    rate.DontShowAgainToggle = &inner.AddToggle("DontShowAgainToggle", {150, 340, 400, 50}, "Don't show again", false,
                                                {}, {.fontSize = 26, .color = engine::Color::White()});
    panel.Object().SetActive(false);
    return rate;
}
