#pragma once
// A picture: either a file in the assets folder, or drawn by the renderer as a
// filled, optionally bordered card with a centred label (card faces, icons). A
// playing card also names its element of the card deck ("1_club" .. "king_spade",
// "back"), which the window shows where it has a deck. The headless driver only
// reads the name.

#include <memory>
#include <string>

#include "platform/Geometry.h"

namespace engine {

struct Sprite {
    std::string name;
    std::string path;  // relative to the assets folder; empty: drawn from the fields below
    Color fill = Color::White();
    std::string label;  // UTF-8, may hold '\n'
    Color labelColor = Color::Black();
    Color border = Color::Clear();
    std::string deckElement;  // empty: not a playing card
};
using SpritePtr = std::shared_ptr<const Sprite>;

inline SpritePtr MakeSprite(std::string name, Color fill, std::string label = {}, Color labelColor = Color::Black(),
                            Color border = Color::Clear()) {
    return std::make_shared<const Sprite>(Sprite{std::move(name), {}, fill, std::move(label), labelColor, border, {}});
}

}  // namespace engine
