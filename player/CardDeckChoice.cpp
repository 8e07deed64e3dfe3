/*
 * Links the stored deck id with the deck service: Choose saves an id and applies it, while
 * ApplyStored applies whatever Current resolves from storage. Without the service, nothing is read
 * or written.
 */
#include "player/CardDeckChoice.h"

#include <algorithm>

#include "platform/LocalStorage.h"
#include "platform/Services.h"
#include "player/Consts.h"

std::vector<engine::CardDeckInfo> CardDeckChoice::Choices() {
    if (!engine::Services::HasDecks()) return {};
    return engine::Services::Decks().Installed();
}

std::string CardDeckChoice::Current() {
    if (!engine::Services::HasDecks()) return {};
    const std::string stored = engine::LocalStorage::Current().GetString(Consts::StorageKeys::CardDeck);
    const auto decks = Choices();
    const bool installed =
        std::any_of(decks.begin(), decks.end(), [&](const engine::CardDeckInfo& d) { return d.id == stored; });
    // The fallback is not written back, so a stored deck that is installed again later becomes
    // current once more.
    return installed ? stored : engine::Services::Decks().DefaultDeck();
}

void CardDeckChoice::Choose(const std::string& id) {
    if (!engine::Services::HasDecks()) return;
    engine::LocalStorage::Current().SetString(Consts::StorageKeys::CardDeck, id);
    engine::Services::Decks().Use(id);
}

void CardDeckChoice::ApplyStored() {
    if (engine::Services::HasDecks()) engine::Services::Decks().Use(Current());
}
