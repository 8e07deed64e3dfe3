/*
 * Shows the share offer with the last hand's rank and twice its win filled in, and passes the
 * player's answer on as events. Show reads the hand from GameState, so the hand must be settled
 * first. AddTo builds the popup and wires its two buttons; what a yes leads to is left to whoever
 * binds the event.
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
    // A win of 125 is offered as 250.
    const double win = GameState::HandWon;
    mMessage->SetText(TextFormat::Fill(
        *mTemplate, {Hand::GetRankNameText(GameState::HandRankAfterDraw), Encodings::FormatGeneral(win + win)}));
    // A television remote has no pointer, so one button needs the selection before it can be
    // pressed.
    if (AndroidTvChecker::IsAndroidOrFireTv() && mYesButton != nullptr) mYesButton->Select();
    OnShow.Raise();
}

void DoubleWinByPost::Hide() {
    gameObject().SetActive(false);
    OnHide.Raise();
}

void DoubleWinByPost::OnYesClicked() {
    // Hiding comes first, so OnHide listeners run before the answer's, and the popup is already
    // inactive when the answer is handled.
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
    // Upright, inside the canvas's edges, the offer on up to three lines.
    engine::Layout box =
        Theme::FramedPopup(parent, "DoubleYourWinsByPost", {280, 180, 720, 320}, engine::Rect{10, 460, 700, 340});
    // The component sits on the box's parent object, so Show and Hide switch that object and what
    // lies under it.
    auto& offer = box.Object().Parent()->AddComponent<DoubleWinByPost>();
    const float w = box.Object().GetRect().w;
    box.AddText("Title", {0, 18, w, 44}, "WHAT A HAND!", Theme::Label(36, Theme::Red, TextAlign::Center, true));
    offer.mMessage = &box.AddText("Message", box.Pick({24, 76, 672, 120}, {20, 76, 660, 140}),
                                  "You hit a {0}!\nShare us on Facebook and win at least {1} extra coins.",
                                  Theme::Label(23, Theme::InkTable));
    offer.mYesButton = &box.AddButton("YesButton", box.Pick({120, 222, 220, 62}, {110, 250, 220, 62}), "SHARE",
                                      Bind(&offer, &DoubleWinByPost::OnYesClicked), Theme::FramedGoldButton(28));
    offer.mNoButton = &box.AddButton("NoButton", box.Pick({380, 222, 220, 62}, {370, 250, 220, 62}), "NO THANKS",
                                     Bind(&offer, &DoubleWinByPost::OnNoClicked), Theme::FramedGreyButton());
    return offer;
}
