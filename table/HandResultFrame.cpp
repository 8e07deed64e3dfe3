/*
 * Writes the banner's text: a prompt before the first deal, or the settled hand's result. Show
 * reads the rank and the win from GameState, so both must be set before it is called.
 */
#include "table/HandResultFrame.h"

#include <algorithm>
#include <cctype>

#include "cardlogic/Hand.h"
#include "player/Encodings.h"
#include "player/GameState.h"

namespace {
std::string Upper(std::string s) {
    // The unsigned char parameter matters: toupper is undefined for negative values other than
    // EOF.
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
    // Compared in lower case, so the name's capitals do not matter; a losing hand shows no amount.
    if (Lower(name) == "garbage") return "Hand Over";
    return name + " WINS " + Encodings::FormatGeneral(GameState::HandWon);
}

void HandResultFrame::ShowStartGame() {
    gameObject().SetActive(true);
    mHandResultText->SetText(Upper("Click \"DEAL\" to start"));
}

void HandResultFrame::Show() {
    gameObject().SetActive(true);
    mHandResultText->SetText(ResultText());
    OnShow.Raise();
}

void HandResultFrame::Hide() {
    gameObject().SetActive(false);
    OnHide.Raise();
}
