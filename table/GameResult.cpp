#include "table/GameResult.h"

#include <string>

#include "backend/VaultryEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/GameState.h"

namespace {
// The statistic of a timed mode; empty for the untimed one.
std::string StatisticOfMode(const std::string& mode) {
    if (mode == Consts::GameMode::ThreeMinutes) return Consts::PlayerStatistics::ThreeMinutesGame;
    if (mode == Consts::GameMode::TenMinutes) return Consts::PlayerStatistics::TenMinutesGame;
    return {};
}
}  // namespace

void GameResult::Show() {
    gameObject().SetActive(true);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mBackButton != nullptr) mBackButton->Select();
    mHandPlayed->SetText(std::to_string(GameState::GameHandPlayed));
    const int score = GameState::GameHandPlayed - GameState::GameErrorCount;
    mScore->SetText(std::to_string(score));
    const std::string statistic = StatisticOfMode(GameState::GameMode);
    if (!statistic.empty() && GameState::mVaultryEngine != nullptr) {
        GameState::mVaultryEngine->UpdateStatisticValue(statistic, score);
        GameState::mVaultryEngine->GetStatisticValue(statistic);
    }
    OnShow.Raise();
}

void GameResult::Update() {
    const std::string statistic = StatisticOfMode(GameState::GameMode);
    if (!statistic.empty()) {
        const auto it = GameState::PlayerStatistics.find(statistic);
        mTopScore->SetText(std::to_string(it == GameState::PlayerStatistics.end() ? 0 : it->second));
    }
    if (DealButton != nullptr) DealButton->SetInteractable(false);
}
