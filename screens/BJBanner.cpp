/*
 * Runs the promotion banner: it wires its own controls at Start, opens the store page and stores
 * the "don't show again" choice. In TV mode the first Update switches off the buttons around it
 * and records them, and Hide switches the recorded ones back on. That list is the link between the
 * two, so it must hold only what the banner itself disabled.
 */
#include "screens/BJBanner.h"

#include <algorithm>

#include "platform/Device.h"
#include "platform/GameObject.h"
#include "platform/Services.h"
#include "player/AndroidTvChecker.h"
#include "player/BuildSettings.h"
#include "player/GameState.h"
#include "screens/Theme.h"

namespace {
// Buttons are searched from the parent so that the screen's own are found beside the banner's. A
// banner without a parent searches just itself.
engine::GameObject& ParentOf(engine::GameObject& self) { return self.Parent() ? *self.Parent() : self; }
}  // namespace

void BJBanner::Start() {
    if (CloseButton) CloseButton->onClick.AddListener(engine::Bind(this, &BJBanner::Hide));
    if (DownloadButton) DownloadButton->onClick.AddListener(engine::Bind(this, &BJBanner::Download));
    if (DontShowAgainToggle) {
        DontShowAgainToggle->onValueChanged.AddListener(engine::Bind(this, &BJBanner::DontShowAgainChanged));
        if (GameState::Settings) DontShowAgainToggle->SetIsOn(GameState::Settings->GetDontShowBJBannerAgain());
    }
}

void BJBanner::Update() {
    // The flag marks that the pass has run. A second pass would find only the banner's own two
    // buttons enabled, and the record of the screen's buttons would be lost.
    if (mIsAndroidTV || !AndroidTvChecker::IsAndroidOrFireTv()) return;
    mMadeUninteractable.clear();
    for (engine::Button* button : ParentOf(gameObject()).GetComponentsInChildren<engine::Button>(true)) {
        // A button that is already off is not recorded, so Hide will not enable it by mistake.
        if (!button->Interactable()) continue;
        button->SetInteractable(false);
        mMadeUninteractable.push_back(button);
    }
    // The loop above also caught the banner's own buttons, as they lie under the same parent. They
    // are enabled again here, and the focus moves to one that can be pressed.
    if (CloseButton) CloseButton->SetInteractable(true);
    if (DownloadButton) {
        DownloadButton->SetInteractable(true);
        DownloadButton->Select();
    }
    mIsAndroidTV = true;
}

void BJBanner::Show() {
    gameObject().SetActive(true);
    mIsVisible = true;
}

void BJBanner::Hide() {
    mIsVisible = false;
    gameObject().SetActive(false);
    if (AndroidTvChecker::IsAndroidOrFireTv()) {
        // Only the buttons the banner switched off: one the screen had switched off
        // itself stays off.
        auto live = ParentOf(gameObject()).GetComponentsInChildren<engine::Button>(true);
        // A recorded button may have been destroyed since. Its pointer is therefore only compared
        // with the buttons that exist now, and used once it is found among them.
        for (engine::Button* button : mMadeUninteractable)
            if (std::find(live.begin(), live.end(), button) != live.end()) button->SetInteractable(true);
        mMadeUninteractable.clear();
    }
    // Raised last, when the buttons are back, so a listener can move the focus to one of them.
    OnHide.Raise();
}

void BJBanner::Download() {
    if (engine::Services::HasDevice()) engine::Services::DeviceInfo().OpenURL(BuildSettings::CompanionAppStorePageUrl);
}

void BJBanner::DontShowAgainChanged(bool newstate) {
    if (GameState::Settings) GameState::Settings->SetDontShowBJBannerAgain(newstate);
}

BJBanner& BJBanner::AddTo(engine::Layout& parent, const std::string& name) {
    // The banner sits on the full-screen shade, so switching its object hides the shade and the
    // box together.
    engine::Layout panel = Theme::PopupShade(parent, name);
    BJBanner& banner = panel.Object().AddComponent<BJBanner>();
    engine::Layout inner = Theme::PopupBox(panel, {240, 110, 800, 500}, engine::Rect{20, 330, 680, 580});
    inner.AddText("TitleText", inner.Pick({20, 20, 760, 60}, {20, 20, 640, 60}), "Try our Blackjack Trainer",
                  Theme::PopupTitle());
    inner.AddText("MessageText", inner.Pick({40, 100, 720, 150}, {30, 100, 620, 200}),
                  "Learn basic strategy hand by hand with the same coaching as this trainer. Free to play.",
                  Theme::PopupMessage());
    // Clicks are bound at Start, as the banner wires itself.
    banner.DownloadButton =
        &inner.AddButton("DownloadButton", inner.Pick({130, 280, 260, 80}, {60, 330, 260, 80}), "DOWNLOAD", {},
                         Theme::PopupGoldButton("menu/gold_260x80.png"));
    banner.CloseButton = &inner.AddButton("CloseButton", inner.Pick({410, 280, 260, 80}, {360, 330, 260, 80}),
                                          "CLOSE", {}, Theme::PopupLightButton("menu/light_260x80.png"));
    banner.DontShowAgainToggle =
        &inner.AddToggle("DontShowAgainToggle", inner.Pick({200, 400, 400, 50}, {140, 470, 400, 50}),
                         "Don't show again", false, {}, {.fontSize = 26, .color = engine::Color::White()});
    // Starts hidden, in agreement with the initial mIsVisible; Show changes both together.
    panel.Object().SetActive(false);
    return banner;
}
