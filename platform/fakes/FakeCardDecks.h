#pragma once
// Card decks for tests and headless runs: a fixed list, and the deck in use
// remembered (headless runs show the cards by name only).

#include <string>
#include <vector>

#include "platform/CardDecks.h"

namespace engine {

class FakeCardDecks : public CardDecks {
public:
    FakeCardDecks()
        : mDecks{{"svg-nicu-white", "Nicu White"}, {"svg-oxygen", "Oxygen"}, {"svg-standard", "Standard"}} {}
    explicit FakeCardDecks(std::vector<CardDeckInfo> decks) : mDecks(std::move(decks)) {}

    std::vector<CardDeckInfo> Installed() const override { return mDecks; }
    void Use(const std::string& id) override { mInUse = id; }
    std::string InUse() const override { return mInUse; }
    std::string DefaultDeck() const override { return "svg-nicu-white"; }

private:
    std::vector<CardDeckInfo> mDecks;
    std::string mInUse;
};

}  // namespace engine
