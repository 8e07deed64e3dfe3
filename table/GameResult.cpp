#include "table/GameResult.h"

#include <string>

#include "backend/VaultryEngine.h"
#include "coach/CoachState.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "screens/Theme.h"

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
    if (mCoachLine != nullptr) {
        const coach::SessionStats& s = coach::CoachState::Session();
        mCoachLine->SetText("Accuracy " + coach::FixedText(s.Accuracy() * 100, 1) + " %, given up " +
                            coach::FixedText(s.givenUp, 2) + " coins");
    }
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

GameResult& GameResult::AddTo(engine::Layout& parent, engine::Button* dealButton) {
    using engine::Color;
    using engine::TextAlign;
    // Upright, wider, so that the coach's line keeps to one line at its size there.
    engine::Layout box =
        Theme::FramedPopup(parent, "GameResult", {390, 150, 500, 420}, engine::Rect{80, 410, 560, 440});
    auto& result = box.Object().Parent()->AddComponent<GameResult>();
    result.DealButton = dealButton;
    const bool tall = box.Portrait();
    const float w = tall ? 560 : 500, in = tall ? 30 : 0;  // the wider box's extra on each side
    box.AddText("Title", {0, 20, w, 50}, "TIME'S UP!", Theme::Label(40, Theme::Red, TextAlign::Center, true));
    const auto caption = Theme::Label(26, Theme::InkTable, TextAlign::Left);
    const auto value = Theme::Label(30, Theme::InkTable, TextAlign::Right, true);
    box.AddText("HandPlayedCaption", {in + 50, 100, 260, 40}, "Hands played", caption);
    result.mHandPlayed = &box.AddText("HandPlayed", {in + 300, 100, 150, 40}, "0", value);
    box.AddText("ScoreCaption", {in + 50, 160, 260, 40}, "Score", caption);
    result.mScore = &box.AddText("Score", {in + 300, 160, 150, 40}, "0", value);
    box.AddText("TopScoreCaption", {in + 50, 220, 260, 40}, "Your best", caption);
    result.mTopScore = &box.AddText("TopScore", {in + 300, 220, 150, 40}, "0", value);
    box.AddText("ScoreHint", {tall ? 10.0f : 30.0f, 264, tall ? 540.0f : 440.0f, 30},
                "Score: hands played less trainer errors", Theme::Label(tall ? 23 : 18, Color::RGB(110, 100, 90)));
    result.mCoachLine = &box.AddText("CoachLine", {tall ? 10.0f : 30.0f, tall ? 300.0f : 294.0f, tall ? 540.0f : 440.0f, 30},
                                     "", Theme::Label(tall ? 23 : 20, Theme::InkTable, TextAlign::Center, true));
    result.mBackButton = &box.AddButton("BackButton", {in + 110, tall ? 350.0f : 330.0f, 280, 60}, "MAIN MENU", {},
                                        Theme::FramedGoldButton(28));
    return result;
}
