#pragma once
// The pay-table board: nine pay lines, each with the coins it pays at five
// rungs of the bet ladder, a window on the ladder that always holds the current
// bet, and a highlight over the current bet's column.

#include <array>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

class BetBoard : public engine::Component {
public:
    std::array<std::string, 9> mHands = {"Jacks or Better", "Two Pairs",      "Three of a Kind",
                                         "Straight",        "Flush",          "Full House",
                                         "Four of a Kind",  "Straight Flush", "Royal Straight Flush"};
    std::vector<double> mInitBets = {1.25, 2.5, 5, 25, 50, 100, 250, 500, 1000};
    std::array<double, 9> mWinMultiply = {1, 2, 3, 4, 6, 9, 25, 50, 800};
    engine::GameObject* mHightlight = nullptr;
    float mHighlighOriginalX = 0;
    float mXOffSet = 0;
    float mYOffSet = 0;
    engine::GameObject* mNumbersTemplate = nullptr;
    engine::GameObject* mTextTemplate = nullptr;

    static constexpr const char* kNumberTag = "clonebetnumber";

    void Start() override;
    // The rows go again where the layout put the templates.
    void OnOrientationChanged() override;
    void DrawBetBoard();
    void SetHighlight();

    // Position of a bet on the ladder by exact equality, -1 when it is not on it.
    int LadderIndex(double bet) const;
    // The ladder rung shown in the first column for a bet at ladder index k.
    static int FirstRung(int k) { return k < 5 ? 0 : k - 4; }

private:
    void Draw();
    void DrawHandNames();
};
