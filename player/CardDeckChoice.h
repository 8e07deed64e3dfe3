#pragma once
// The player's choice of card deck, stored as "CardDeck" with the other
// settings and shown at once. A stored deck that is no longer installed, or none
// stored, gives the default deck.

#include <string>
#include <vector>

#include "platform/CardDecks.h"

class CardDeckChoice {
public:
    // The installed decks by name; empty without any (or without the service).
    static std::vector<engine::CardDeckInfo> Choices();
    // The deck chosen (stored and installed), else the default; empty without the service.
    static std::string Current();
    // Stores `id` and shows it.
    static void Choose(const std::string& id);
    // At start-up: shows the stored choice.
    static void ApplyStored();
};
