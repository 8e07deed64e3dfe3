/*
 * Reads and writes the username directly in local storage, without a copy in memory, and lets
 * tests put the shared game fields back to practice mode with zero counters; that reset leaves the
 * stored username alone.
 */
#include "table/GameState.h"

#include "platform/LocalStorage.h"

std::string GameState::Username() { return engine::LocalStorage::Current().GetString(Consts::StorageKeys::Username); }

void GameState::SetUsername(const std::string& value) {
    engine::LocalStorage::Current().SetString(Consts::StorageKeys::Username, value);
}

void GameState::ResetForTests() {
    GameMode = Consts::GameMode::Practice;
    DealButtonState = ::DealButtonState::Deal;
    HandWon = 0;
    Settings.reset();
    mVaultryEngine.reset();
    PlayerStatistics.clear();
    GameErrorCount = 0;
    GameHandPlayed = 0;
    IsCurrentHandAnError = false;
    StartDrawTime = 0;
}
