/*
 * Shows the share offer with the rank and the doubled win of the last hand filled into its
 * message, and reports the answer through events. AddTo builds the popup and wires its two
 * buttons. Show reads the result from GameState, so the hand must be settled before it is called.
 */
#include "table/DoubleWinByPost.h"

#include "cardlogic/Hand.h"
#include "player/AndroidTvChecker.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/TextFormat.h"
#include "screens/Theme.h"

void DoubleWinByPost::Show() {
    gameObject().SetActive(true);
    // Kept from the label as laid out, before the first showing overwrites it.
    if (!mTemplate) mTemplate = mMessage->GetText();
    // A win of 45 is offered as 90 extra coins.
    const double win = GameState::HandWon;
    mMessage->SetText(TextFormat::Fill(
        *mTemplate, {Hand::GetRankNameText(GameState::HandRankAfterDraw), Encodings::FormatGeneral(win + win)}));
    if (AndroidTvChecker::IsAndroidOrFireTv() && mYesButton != nullptr) mYesButton->Select();
    OnShow.Raise();
}

void DoubleWinByPost::Hide() {
    gameObject().SetActive(false);
    OnHide.Raise();
}

void DoubleWinByPost::OnYesClicked() {
    // Hidden first, so OnHide is raised before the answer's own event and its handlers find the
    // popup already closed.
    Hide();
    OnDoubleYourWinYesClicked.Raise();
}

void DoubleWinByPost::OnNoClicked() {
    Hide();
    OnDoubleYourWinNoClicked.Raise();
}

DoubleWinByPost& DoubleWinByPost::AddTo(engine::Layout& parent) {
    using engine::Bind;
    using engine::TextAlign;
    // Wide enough for the offer's second line to stay on one line.
    engine::Layout box = Theme::FramedPopup(parent, "DoubleYourWinsByPost", {280, 180, 720, 320});
    // The component sits on the box's parent, so Show and Hide switch the whole popup and not just
    // the box.
    auto& offer = box.Object().Parent()->AddComponent<DoubleWinByPost>();
    box.AddText("Title", {0, 18, 720, 44}, "WHAT A HAND!", Theme::Label(36, Theme::Red, TextAlign::Center, true));
    offer.mMessage = &box.AddText("Message", {24, 76, 672, 120},
                                  "You hit a {0}!\nShare us on Facebook and win at least {1} extra coins.",
                                  Theme::Label(23, Theme::InkTable));
    offer.mYesButton = &box.AddButton("YesButton", {120, 222, 220, 62}, "SHARE",
                                      Bind(&offer, &DoubleWinByPost::OnYesClicked), Theme::FramedGoldButton(28));
    offer.mNoButton = &box.AddButton("NoButton", {380, 222, 220, 62}, "NO THANKS",
                                     Bind(&offer, &DoubleWinByPost::OnNoClicked), Theme::FramedGreyButton());
    return offer;
}
