#pragma once
// The 53 card pictures, made at start-up: 52 faces indexed by a card's
// CardOrder (rank and suit drawn with the font, hearts and diamonds red, clubs
// and spades black) and the patterned back at 52. The window draws them; the
// headless driver knows them by name ("AS", "10H", "CardBack").

#include <array>
#include <string>

#include "platform/Sprite.h"

class CardPictures {
public:
    static constexpr int kBackIndex = 52;

    // The same pictures on every call.
    static const std::array<engine::SpritePtr, 53>& All();

    // Before the first All(): the window build's drawn pictures, "<name>.png" in
    // this folder. Without it the pictures are drawn from their labels.
    static void UsePictureFolder(const std::string& folder);

    // "2".."10", "J", "Q", "K", "A" for numbers 2..14.
    static std::string RankText(int num);
    // "C", "D", "H", "S" for suits 1..4.
    static std::string SuitLetter(int color);
    static std::string SuitSymbol(int color);
    static bool IsRed(int color) { return color == 2 || color == 3; }
};
