#pragma once
// The 53 card pictures: 52 faces indexed by a card's CardOrder and the back at
// 52. Each names its card deck element ("1_spade", "10_heart", "back"), which
// the window shows; where it has no deck it draws them from their labels (rank
// and suit, hearts and diamonds red, clubs and spades black). The headless
// driver knows them by name ("AS", "10H", "CardBack").

#include <array>
#include <string>

#include "platform/Sprite.h"

class CardPictures {
public:
    static constexpr int kBackIndex = 52;

    // The same pictures on every call.
    static const std::array<engine::SpritePtr, 53>& All();

    // "2".."10", "J", "Q", "K", "A" for numbers 2..14.
    static std::string RankText(int num);
    // "C", "D", "H", "S" for suits 1..4.
    static std::string SuitLetter(int color);
    static std::string SuitSymbol(int color);
    static bool IsRed(int color) { return color == 2 || color == 3; }
};
