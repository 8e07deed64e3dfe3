#pragma once
// The card decks the window can show the cards with (read from a system package
// of SVG decks); headless runs get a fixed fake. The game's code names a deck by
// its id and shows the player its name.

#include <string>
#include <vector>

namespace engine {

// A card's element in the decks: "1_club" (aces), "2_club" .. "10_club",
// "jack_club", "queen_club", "king_club", for numbers 2..14 (aces high) and suits
// 1..4 (clubs, diamonds, hearts, spades); empty outside those.
std::string DeckElementName(int num, int color);
inline constexpr const char* kDeckBackElement = "back";

struct CardDeckInfo {
    std::string id;    // stable: what the settings store
    std::string name;  // what the player reads
    bool operator==(const CardDeckInfo&) const = default;
};

class CardDecks {
public:
    virtual ~CardDecks() = default;
    // The decks found, by name; empty when none is installed.
    virtual std::vector<CardDeckInfo> Installed() const = 0;
    // The cards are shown with deck `id` from now on. An unknown or unreadable
    // deck shows the drawn cards instead (logged once), never an error.
    virtual void Use(const std::string& id) = 0;
    virtual std::string InUse() const = 0;
    // The deck shown when the player has not chosen one.
    virtual std::string DefaultDeck() const = 0;
};

}  // namespace engine
