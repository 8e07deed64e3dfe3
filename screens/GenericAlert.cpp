#include "screens/GenericAlert.h"

#include "player/AndroidTvChecker.h"
#include "screens/PopupStyle.h"

void GenericAlert::Show(const std::string& title, const std::string& message, engine::Selectable* focusbackto) {
    gameObject().SetActive(true);
    if (!title.empty() && mTitleText) mTitleText->SetText(title);
    if (mMessageText) mMessageText->SetText(message);
    if (focusbackto) mFocusBackTo = focusbackto;
    if (AndroidTvChecker::IsAndroidOrFireTv() && mOKButton) mOKButton->Select();
    OnShow.Raise();
}

void GenericAlert::Show() { Show("", "", nullptr); }

void GenericAlert::Hide() {
    gameObject().SetActive(false);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mFocusBackTo) mFocusBackTo->Select();
    OnHide.Raise();
}

GenericAlert& GenericAlert::AddTo(engine::Layout& parent, const std::string& name, const std::string& title,
                                  const std::string& message) {
    engine::Layout panel = PopupStyle::AddShade(parent, name);
    GenericAlert& alert = panel.Object().AddComponent<GenericAlert>();
    engine::Layout inner = PopupStyle::AddBox(panel, {340, 170, 600, 380});
    alert.mTitleText = &inner.AddText("TitleText", {20, 20, 560, 60}, title, PopupStyle::TitleStyle());
    alert.mMessageText = &inner.AddText("MessageText", {30, 95, 540, 160}, message, PopupStyle::MessageStyle());
    alert.mOKButton = &inner.AddButton("OKButton", {190, 275, 220, 80}, "OK", engine::Bind(&alert, &GenericAlert::Hide),
                                       PopupStyle::PrimaryButton());
    panel.Object().SetActive(false);
    return alert;
}
