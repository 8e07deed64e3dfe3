/*
 * Shows a message with an OK button and gives the focus back on closing. The two builders differ
 * in look and in where the component sits, but fill the same pointers, so Show and Hide work alike
 * for both.
 */
#include "screens/GenericAlert.h"

#include "player/AndroidTvChecker.h"
#include "screens/Theme.h"

void GenericAlert::Show(const std::string& title, const std::string& message, engine::Selectable* focusbackto) {
    gameObject().SetActive(true);
    if (!title.empty() && mTitleText) mTitleText->SetText(title);
    // Unlike the title, the message is replaced even by an empty text, so Show without arguments
    // clears it.
    if (mMessageText) mMessageText->SetText(message);
    if (focusbackto) mFocusBackTo = focusbackto;
    if (AndroidTvChecker::IsAndroidOrFireTv() && mOKButton) mOKButton->Select();
    OnShow.Raise();
}

void GenericAlert::Show() { Show("", "", nullptr); }

void GenericAlert::Hide() {
    gameObject().SetActive(false);
    // The focus returns once the popup is hidden and before OnHide, so a listener can still move
    // it elsewhere. The remembered control must still exist at this point.
    if (AndroidTvChecker::IsAndroidOrFireTv() && mFocusBackTo) mFocusBackTo->Select();
    OnHide.Raise();
}

GenericAlert& GenericAlert::AddTo(engine::Layout& parent, const std::string& name, const std::string& title,
                                  const std::string& message) {
    engine::Layout panel = Theme::PopupShade(parent, name);
    GenericAlert& alert = panel.Object().AddComponent<GenericAlert>();
    engine::Layout inner = Theme::PopupBox(panel, {340, 170, 600, 380});
    alert.mTitleText = &inner.AddText("TitleText", {20, 20, 560, 60}, title, Theme::PopupTitle());
    alert.mMessageText = &inner.AddText("MessageText", {30, 95, 540, 160}, message, Theme::PopupMessage());
    alert.mOKButton = &inner.AddButton("OKButton", {190, 275, 220, 80}, "OK", engine::Bind(&alert, &GenericAlert::Hide),
                                       Theme::PopupGoldButton());
    panel.Object().SetActive(false);
    return alert;
}

GenericAlert& GenericAlert::AddFramedTo(engine::Layout& parent, const std::string& name, float width,
                                        float messageInset, const std::string& title) {
    // Centred by halving what the width leaves of the canvas. The button below is centred the same
    // way: in a box 500 wide it starts at (500 - 200) / 2 = 150.
    engine::Layout box = Theme::FramedPopup(parent, name, {(engine::kCanvasWidth - width) / 2, 210, width, 300});
    // The component goes on the popup around the box, so hiding it takes the frame away as well.
    auto& alert = box.Object().Parent()->AddComponent<GenericAlert>();
    alert.mTitleText = &box.AddText("TitleText", {0, 20, width, 44}, title,
                                    Theme::Label(34, Theme::InkTable, engine::TextAlign::Center, true));
    // The inset counts on both sides: a width of 500 with an inset of 30 leaves 440 for the text.
    alert.mMessageText = &box.AddText("MessageText", {messageInset, 76, width - 2 * messageInset, 120}, "",
                                      Theme::Label(box.Portrait() ? 23 : 22, Theme::InkTable));
    alert.mOKButton = &box.AddButton("OKButton", {(width - 200) / 2, 214, 200, 60}, "OK",
                                     engine::Bind(&alert, &GenericAlert::Hide), Theme::FramedGoldButton(28));
    return alert;
}
