/*
 * Puts text into the result banner and switches its object on and off. Each text goes through
 * SetText, which also picks the type size, so a result that follows a note is back at the layout's
 * size. Show and Hide raise their events once the banner has changed; the start prompt and the
 * note raise none.
 */
#include "table/HandResultFrame.h"

#include <algorithm>
#include <cctype>

#include "cardlogic/Hand.h"
#include "player/Encodings.h"
#include "player/GameState.h"

namespace {
// A note's type: the banner's width holds about forty characters at this size.
constexpr int kNoteSize = 26;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

std::string HandResultFrame::ResultText() {
    const std::string name = Hand::GetRankNameText(GameState::HandRankAfterDraw);
    if (Lower(name) == "garbage") return "Hand Over";
    return name + " WINS " + Encodings::FormatGeneral(GameState::HandWon);
}

void HandResultFrame::SetText(const std::string& text, bool note) {
    // 0 means the layout's size is not yet read. It is taken once, before a note can shrink the
    // type. With a layout size of 40 a note gets 26; with 20 it stays at 20.
    if (mTextSize == 0) mTextSize = mHandResultText->fontSize;
    mHandResultText->fontSize = note ? std::min(mTextSize, kNoteSize) : mTextSize;
    mHandResultText->SetText(text);
}

void HandResultFrame::ShowStartGame() {
    gameObject().SetActive(true);
    SetText(Upper("Click \"DEAL\" to start"), false);
}

void HandResultFrame::ShowNote(const std::string& text) {
    gameObject().SetActive(true);
    SetText(text, true);
}

void HandResultFrame::Show() {
    gameObject().SetActive(true);
    SetText(ResultText(), false);
    OnShow.Raise();
}

void HandResultFrame::Hide() {
    gameObject().SetActive(false);
    OnHide.Raise();
}
