#include "table/DoubleWinByPost.h"

#include "cardlogic/Hand.h"
#include "player/AndroidTvChecker.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/TextFormat.h"

void DoubleWinByPost::Show() {
    gameObject().SetActive(true);
    // Kept from the label as laid out, before the first showing overwrites it.
    if (!mTemplate) mTemplate = mMessage->GetText();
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
    Hide();
    OnDoubleYourWinYesClicked.Raise();
}

void DoubleWinByPost::OnNoClicked() {
    Hide();
    OnDoubleYourWinNoClicked.Raise();
}
