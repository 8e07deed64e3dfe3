/*
 * Makes the 53 card sprites on the first call of All and returns the same array afterwards. A
 * nested loop over numbers and suits names, labels and colours the faces through the text helpers,
 * then files each under its card's CardOrder. The back takes the slot after them.
 */
#include "table/CardPictures.h"

#include "cardlogic/Card.h"
#include "platform/CardDecks.h"
#include "screens/Theme.h"

std::string CardPictures::RankText(int num) {
    switch (num) {
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        case 14: return "A";
        default: return std::to_string(num);
    }
}

std::string CardPictures::SuitLetter(int color) {
    static const char* letters[] = {"?", "C", "D", "H", "S"};
    // Suit 3 gives "H"; a suit outside 1 to 4, such as 0 or 5, gives "?" instead of reading past
    // the table.
    return color >= 1 && color <= 4 ? letters[color] : "?";
}

std::string CardPictures::SuitSymbol(int color) {
    static const char* symbols[] = {"?", "\u2663", "\u2666", "\u2665", "\u2660"};
    return color >= 1 && color <= 4 ? symbols[color] : "?";
}

namespace {
engine::SpritePtr WithElement(engine::SpritePtr sprite, std::string element) {
    // A shared sprite is const, so the element goes on a copy, which becomes a new shared sprite;
    // the argument must not be null.
    engine::Sprite card = *sprite;
    card.deckElement = std::move(element);
    return std::make_shared<const engine::Sprite>(std::move(card));
}
}  // namespace

const std::array<engine::SpritePtr, 53>& CardPictures::All() {
    static const std::array<engine::SpritePtr, 53> pictures = [] {
        using engine::Color;
        std::array<engine::SpritePtr, 53> all{};
        const Color face = Theme::CardFace;
        const Color edge = Theme::CardEdge;
        const Color red = Color::RGB(200, 24, 38);
        const Color black = Theme::CardInk;
        for (int num = 2; num <= 14; ++num) {
            for (int color = 1; color <= 4; ++color) {
                // 13 numbers by 4 suits fill 52 slots, which needs CardOrder to give a different
                // value from 0 to 51 for each card.
                const int order = Card(num, color).CardOrder();
                all[static_cast<std::size_t>(order)] = WithElement(
                    engine::MakeSprite(RankText(num) + SuitLetter(color), face,
                                       RankText(num) + "\n" + SuitSymbol(color), IsRed(color) ? red : black, edge),
                    engine::DeckElementName(num, color));
            }
        }
        // A lattice of diamonds on deep blue, framed in white.
        const std::string row = "\u25C6 \u25C6 \u25C6";
        const std::string offset = " \u25C6 \u25C6 ";
        all[kBackIndex] = WithElement(engine::MakeSprite("CardBack", Color::RGB(28, 52, 130),
                                                         row + "\n" + offset + "\n" + row + "\n" + offset + "\n" + row,
                                                         Color::RGB(96, 140, 230), Color::RGB(240, 240, 250)),
                                      engine::kDeckBackElement);
        return all;
    }();
    return pictures;
}
