#include "screens/AlertBox.h"

#include "player/AndroidTvChecker.h"
#include "screens/PopupStyle.h"

void AlertBox::Show() {
    gameObject().SetActive(true);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mNoButton) mNoButton->Select();
}

void AlertBox::Hide() {
    gameObject().SetActive(false);
    OnNoClicked.Raise();
}

AlertBox& AlertBox::AddTo(engine::Layout& parent, const std::string& name, const std::string& message,
                          const std::string& yesLabel, const std::string& noLabel) {
    engine::Layout panel = PopupStyle::AddShade(parent, name);
    AlertBox& box = panel.Object().AddComponent<AlertBox>();
    engine::Layout inner = PopupStyle::AddBox(panel, {340, 200, 600, 320});
    box.mMessageText = &inner.AddText("MessageText", {30, 30, 540, 150}, message, PopupStyle::MessageStyle());
    box.mYesButton = &inner.AddButton("YesButton", {60, 210, 220, 80}, yesLabel, {}, PopupStyle::PrimaryButton());
    box.mNoButton = &inner.AddButton("NoButton", {320, 210, 220, 80}, noLabel, engine::Bind(&box, &AlertBox::Hide),
                                     PopupStyle::SecondaryButton());
    panel.Object().SetActive(false);
    return box;
}
