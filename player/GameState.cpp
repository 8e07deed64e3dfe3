/*
 * Moves one hand from the deal to the payout on the shared static state. DealNewHand takes the bet
 * and fills DealtHand; the caller then completes FinalHand, and AfterDraw ranks it and credits the
 * win. Both use Settings unchecked, so it must have been created first. The display name stays
 * apart from this, in local storage.
 */
#include "player/GameState.h"

#include "contract/BackendSettings.h"
#include "contract/TextRules.h"
#include "platform/LocalStorage.h"
#include "platform/Log.h"

std::string GameState::Username() { return engine::LocalStorage::Current().GetString(Consts::StorageKeys::Username); }

void GameState::SetUsername(const std::string& value) {
    // Checked on arrival with the backend's own rule, so no label ever gets a
    // name that is not one (a hostile server's ten megabytes, say).
    const server::NameCheck check = server::CheckName(value, server::BackendLimits::MaxDisplayNameLength);
    if (check.Problem != server::NameProblem::None) {
        // Only the size of a refused name is logged, never its text.
        engine::Log::Warning("PLIM: A display name of " + std::to_string(value.size()) +
                             " bytes is not a player's name; keeping " + Username());
        return;
    }
    // Stores the name the check hands back, not the raw argument.
    engine::LocalStorage::Current().SetString(Consts::StorageKeys::Username, check.Name);
}

void GameState::DealNewHand() {
    if (ShuffleDeck) {
        ShuffleDeck(Deck);
    } else {
        Deck.Initilize();
        Deck.Shuffle();
    }
    HeldHand.Clear();
    FinalHand.Clear();
    Settings->ReductBetFromCredit();
    DealtHand = Deck.PullXTopCards(5, true);
    HandRankBeforeDraw = DealtHand.GetHandRankBeforeDraw();
}

void GameState::AfterDraw() {
    HandRankAfterDraw = FinalHand.GetHandRankAfterDraw();
    // The bet is read again here, so it must not change after the deal took it from the credit;
    // otherwise the win is paid on a different stake.
    HandWon = PayTables::ByName(PayTable).Win(HandRankAfterDraw, Settings->GetBet());
    Settings->AddWinningToCredit(HandWon);
}

void GameState::ResetForTests() {
    GameMode = Consts::GameMode::Practice;
    DealButtonState = ::DealButtonState::Deal;
    Deck = ::Deck(false);
    DealtHand.Clear();
    HeldHand.Clear();
    FinalHand.Clear();
    HeldHandRank = HandRank::Garbage;
    HandRankBeforeDraw = HandRank::Garbage;
    HandRankAfterDraw = HandRank::Garbage;
    HandWon = 0;
    Settings.reset();
    // StartUp::Vaultry builds a new engine on its next call.
    mVaultryEngine.reset();
    PlayerStatistics.clear();
    GameErrorCount = 0;
    GameHandPlayed = 0;
    IsCurrentHandAnError = false;
    StartDrawTime = 0;
    ShuffleDeck = nullptr;
}
