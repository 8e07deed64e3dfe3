/*
 * Fills the preference rows when the screen starts and handles the presses that step the deck, the
 * deal speed and the pay table. A step works out the new choice on a ring, stores it, requests a
 * storage flush and redraws the row through its Show method. The switches get their key and first
 * state in Start and answer their own presses after that. Without GameState::Settings the speed
 * and pay table rows do nothing, while the deck row still steps.
 */
#include "screens/PreferencesController.h"

#include "cardlogic/PayTables.h"
#include "platform/LocalStorage.h"
#include "player/CardDeckChoice.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"

namespace {
using engine::Color;

// A missing or unreadable stored text shows what the settings object holds
// (its constructor has already reset unreadable switches to their defaults).
bool StoredSwitch(const std::string& key, bool fallback) {
    return Encodings::ParseBool(engine::LocalStorage::Current().GetString(key)).value_or(fallback);
}

}  // namespace

std::string PreferencesController::SceneName() const { return Consts::Scenes::Preferences; }

void PreferencesController::Start() {
    SceneController::Start();
    const bool soundFallback = GameState::Settings ? GameState::Settings->GetSoundFX() : true;
    const bool tipFallback = GameState::Settings ? GameState::Settings->GetShowTip() : true;
    if (mSoundFXButton) {
        // The key must be set before SetState, which uses PrefName to pick the setting it writes;
        // otherwise only the picture would change.
        mSoundFXButton->PrefName = Consts::StorageKeys::SoundFX;
        mSoundFXButton->SetState(StoredSwitch(Consts::StorageKeys::SoundFX, soundFallback));
    }
    if (mShowTipButton) {
        mShowTipButton->PrefName = Consts::StorageKeys::ShowTip;
        mShowTipButton->SetState(StoredSwitch(Consts::StorageKeys::ShowTip, tipFallback));
    }
    if (mCoachButton) {
        mCoachButton->PrefName = Consts::StorageKeys::Coach;
        // The coach is read from the settings object alone, so without one the switch shows off.
        mCoachButton->SetState(GameState::Settings && GameState::Settings->GetCoachExact());
    }
    mDecks = CardDeckChoice::Choices();
    const std::string current = CardDeckChoice::Current();
    // If the current id is not among the installed decks, the first one is shown, but nothing is
    // stored until a press.
    mDeck = 0;
    for (std::size_t i = 0; i < mDecks.size(); ++i)
        if (mDecks[i].id == current) mDeck = i;
    ShowDeck();
    ShowSpeed();
    ShowPayTable();
}

void PreferencesController::ShowPayTable() {
    if (mPayName && GameState::Settings) mPayName->SetText(GameState::Settings->GetPayTable());
}

void PreferencesController::StepPayTable(int step) {
    if (!GameState::Settings) return;
    const auto& all = PayTables::kAll;
    const auto n = static_cast<int>(all.size());
    // A stored name that is not in the list counts as the first table.
    int now = 0;
    for (int i = 0; i < n; ++i)
        if (all[static_cast<std::size_t>(i)].name == GameState::Settings->GetPayTable()) now = i;
    // In C++ the remainder keeps the sign of the dividend, so n is added and the remainder taken
    // again. With six tables, stepping back from 0 gives -1 % 6 = -1, then 5, the last one.
    GameState::Settings->SetPayTable(std::string(all[static_cast<std::size_t>(((now + step) % n + n) % n)].name));
    engine::LocalStorage::Current().RequestFlush();
    ShowPayTable();
}

void PreferencesController::NextPayTable() { StepPayTable(1); }
void PreferencesController::PreviousPayTable() { StepPayTable(-1); }

void PreferencesController::ShowSpeed() {
    if (mSpeedName && GameState::Settings)
        mSpeedName->SetText(UserSettings::DealSpeedName(GameState::Settings->GetDealSpeed()));
}

void PreferencesController::StepSpeed(int step) {
    if (!GameState::Settings) return;
    const int now = static_cast<int>(GameState::Settings->GetDealSpeed());
    // The same ring over three speeds; the cast back relies on the enum's values being 0, 1 and 2.
    GameState::Settings->SetDealSpeed(static_cast<UserSettings::DealSpeed>(((now + step) % 3 + 3) % 3));
    engine::LocalStorage::Current().RequestFlush();
    ShowSpeed();
}

void PreferencesController::NextSpeed() { StepSpeed(1); }
void PreferencesController::PreviousSpeed() { StepSpeed(-1); }

void PreferencesController::ShowDeck() {
    const bool any = !mDecks.empty();
    // The check also keeps mDecks[mDeck] from being read when the list is empty.
    if (mCardsName) mCardsName->SetText(any ? mDecks[mDeck].name : "None installed");
    if (mCardsPreview) mCardsPreview->SetActive(any);
    for (engine::Button* b : {mCardsPrevious, mCardsNext})
        if (b) b->SetInteractable(mDecks.size() > 1);
}

void PreferencesController::StepDeck(int step) {
    // With one deck there is nothing to step to, and with none the remainder below would divide by
    // zero.
    if (mDecks.size() < 2) return;
    const auto n = static_cast<long>(mDecks.size());
    // The index is made signed before the step is added, since an unsigned 0 plus -1 would wrap to
    // a huge number.
    mDeck = static_cast<std::size_t>(((static_cast<long>(mDeck) + step) % n + n) % n);
    CardDeckChoice::Choose(mDecks[mDeck].id);
    engine::LocalStorage::Current().RequestFlush();
    ShowDeck();
}

void PreferencesController::NextDeck() { StepDeck(1); }
void PreferencesController::PreviousDeck() { StepDeck(-1); }
