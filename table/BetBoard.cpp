/*
 * Draws the pay table as nine hands by five bets, cloning template objects found by name, and
 * moves a highlight to the column of the current bet. Draw finds the templates and works out the
 * spacing before calling the other steps, which rely on both. Names and amounts each read their
 * arrays at 8 - row, so the two must be changed together.
 */
#include "table/BetBoard.h"

#include <algorithm>

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/UserSettings.h"

void BetBoard::Start() { Draw(); }

void BetBoard::OnOrientationChanged() {
    if (mTextTemplate == nullptr) return;
    // Clears only the hand names, known by the name of their clones; DrawBetBoard clears the
    // amounts by tag.
    for (auto* child : gameObject().Children())
        if (child->Name() == mTextTemplate->Name() + "(Clone)") engine::Destroy(*child);
    Draw();
}

void BetBoard::Draw() {
    engine::GameObject* corner = gameObject().FindChild("xxx");
    mNumbersTemplate = gameObject().FindChild("NumberTemplate");
    mTextTemplate = gameObject().FindChild("TextTemplate");
    mHightlight = gameObject().FindChild("highlight");
    if (corner == nullptr || mNumbersTemplate == nullptr || mTextTemplate == nullptr || mHightlight == nullptr) {
        engine::Log::Error("BetBoard: the board's layout lacks one of xxx, NumberTemplate, TextTemplate, highlight");
        return;
    }
    // The number template is the first cell and xxx the opposite corner: five columns have four
    // gaps and nine rows have eight, hence 0.25 and 0.125. With x at 100 and 500 the columns stand
    // 100 apart.
    mXOffSet = (corner->GetRect().x - mNumbersTemplate->GetRect().x) * 0.25f;
    mYOffSet = (mNumbersTemplate->GetRect().y - corner->GetRect().y) * 0.125f;
    // The highlight must stand on the first column at this point, as SetHighlight measures its
    // shifts from here.
    mHighlighOriginalX = mHightlight->GetRect().x;
    DrawHandNames();
    DrawBetBoard();
    SetHighlight();
}

int BetBoard::LadderIndex(double bet) const {
    // The comparison is exact, so a bet that is not itself a rung of the ladder gives -1.
    const auto it = std::find(mInitBets.begin(), mInitBets.end(), bet);
    return it == mInitBets.end() ? -1 : static_cast<int>(it - mInitBets.begin());
}

void BetBoard::DrawHandNames() {
    const engine::Rect at = mTextTemplate->GetRect();
    for (int a = 0; a <= 8; ++a) {
        engine::GameObject& line = engine::Instantiate(*mTextTemplate, gameObject());
        line.SetPosition(at.x, at.y - mYOffSet * static_cast<float>(a));
        if (auto* text = line.GetComponent<engine::Text>()) text->SetText(mHands[8 - a]);
        line.SetActive(true);
    }
}

void BetBoard::DrawBetBoard() {
    // The pay lines follow the table's pay table, lowest line first.
    const JacksPayTable& pay = PayTables::ByName(GameState::PayTable);
    // Reversed here and read in reverse again below, so row i of the board shows pays[i].
    for (std::size_t line = 0; line < mWinMultiply.size(); ++line) mWinMultiply[line] = pay.pays[8 - line];
    // The multipliers are refreshed even if Draw has not found the template yet; only the drawing
    // stops.
    if (mNumbersTemplate == nullptr) return;
    for (auto* child : gameObject().Children()) {
        if (child->ActiveSelf() && child->CompareTag(kNumberTag)) engine::Destroy(*child);
    }
    int first = 0;
    if (GameState::Settings != nullptr) {
        first = FirstRung(LadderIndex(GameState::Settings->GetBet()));
    } else {
        engine::Log::Info("PLIM: No value for bet in setting. probably we run from editor");
    }
    const engine::Rect at = mNumbersTemplate->GetRect();
    for (int a = 0; a <= 4; ++a) {
        for (int i = 0; i <= 8; ++i) {
            engine::GameObject& amount = engine::Instantiate(*mNumbersTemplate, gameObject());
            amount.SetTag(kNumberTag);
            amount.SetPosition(at.x + mXOffSet * static_cast<float>(a), at.y - mYOffSet * static_cast<float>(i));
            if (auto* text = amount.GetComponent<engine::Text>())
                text->SetText(
                    Encodings::FormatGeneral(mInitBets[static_cast<std::size_t>(first + a)] * mWinMultiply[8 - i]));
            amount.SetActive(true);
        }
    }
}

void BetBoard::SetHighlight() {
    if (mHightlight == nullptr) return;
    const int k = GameState::Settings != nullptr ? LadderIndex(GameState::Settings->GetBet()) : -1;
    engine::Rect r = mHightlight->GetRect();
    // Measured from the stored x, so repeated calls do not add up. A bet past the fifth rung stays
    // on the last column: index 6 gives 4.
    r.x = mHighlighOriginalX + mXOffSet * static_cast<float>(std::min(k, 4));
    mHightlight->SetRect(r);
}
