#pragma once
// The cards drawn by the game itself, shown where no card deck can be: rounded
// ivory faces with the rank and suit in two corners and a large pip or letter in
// the middle (hearts and diamonds red, clubs and spades black), and a patterned
// blue back. Drawn on the main thread (they use the fonts), one at a time when
// first shown.

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace engine {

class DrawnCards {
public:
    // Pixel size of one picture (twice the table's card slot, so it stays sharp).
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 392;

    DrawnCards();
    ~DrawnCards();
    DrawnCards(const DrawnCards&) = delete;
    DrawnCards& operator=(const DrawnCards&) = delete;

    // The picture of a deck element ("1_club" .. "king_spade", "back"), owned by
    // the caller; null for an unknown name or without the font.
    SDL_Surface* Draw(const std::string& element);

private:
    bool OpenFonts();
    SDL_Surface* DrawFace(int num, int color);
    SDL_Surface* DrawBack();

    TTF_Font* mIndex = nullptr;
    TTF_Font* mPip = nullptr;
    TTF_Font* mBig = nullptr;
    TTF_Font* mFace = nullptr;
    bool mTried = false;
};

}  // namespace engine
