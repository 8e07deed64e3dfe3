#pragma once
// Draws the 53 card pictures of the window build at start-up: rounded ivory
// faces with the rank and suit in two corners and a large pip or letter in the
// middle (hearts and diamonds red, clubs and spades black), and a patterned
// blue back. They are written as PNG files named after the headless sprites
// ("AS.png", "10H.png", "CardBack.png") into a folder of the data folder.

#include <filesystem>
#include <string>

namespace engine {

class CardArt {
public:
    // Pixel size of one picture (twice the table's card slot, so it stays sharp).
    static constexpr int kWidth = 280;
    static constexpr int kHeight = 392;

    // Needs SDL_ttf and SDL_image initialised. False (and the reason) when a
    // picture could not be made; the cards then fall back to drawn labels.
    static bool Render(const std::filesystem::path& folder, std::string& error);
};

}  // namespace engine
