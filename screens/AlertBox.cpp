/*
 * Builds a yes/no popup and shows or hides it. The Yes button is made without an action, so the
 * screen that adds the box has to bind one.
 */
#include "screens/AlertBox.h"

#include "player/AndroidTvChecker.h"
#include "screens/Theme.h"

void AlertBox::Show() {
    gameObject().SetActive(true);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mNoButton) mNoButton->Select();
}

void AlertBox::Hide() {
    // The box is closed before the event goes out, so a listener may show it again. Calling Hide
    // from code raises the event too, just like pressing No.
    gameObject().SetActive(false);
    OnNoClicked.Raise();
}

AlertBox& AlertBox::AddTo(engine::Layout& parent, const std::string& name, const std::string& title,
                          const std::string& message, const std::string& yesLabel, const std::string& noLabel) {
    engine::Layout box = Theme::FramedPopup(parent, name, {390, 220, 500, 260});
    // The component goes on the box's parent, the popup itself, so Show and Hide switch the frame
    // together with its contents.
    auto& alert = box.Object().Parent()->AddComponent<AlertBox>();
    box.AddText("Title", {0, 20, 500, 40}, title, Theme::Label(32, Theme::InkTable, engine::TextAlign::Center, true));
    box.AddText("Message", {30, 70, 440, 80}, message, Theme::Label(box.Portrait() ? 23 : 22, Theme::InkTable));
    alert.mYesButton = &box.AddButton("YesButton", {40, 176, 190, 58}, yesLabel, {}, Theme::FramedGreyButton());
    alert.mNoButton = &box.AddButton("NoButton", {270, 176, 190, 58}, noLabel, engine::Bind(&alert, &AlertBox::Hide),
                                     Theme::FramedGoldButton(26));
    return alert;
}
