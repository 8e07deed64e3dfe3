/*
 * Fills the popup that ends a timed game and carries its score to the board. Show works out the
 * figures once, then sends a kept record, posts the bare score or gives the reason for no ranking.
 * Sending is a loop: SendRecord starts an attempt, OnRecordAnswer ends the waiting or leaves it
 * set, and Update starts the next attempt. The best score passes through
 * GameState::PlayerStatistics, which an answer writes and Update reads. AddTo must have filled the
 * label pointers, and the record fields must be set, before Show runs.
 */
#include "table/GameResult.h"

#include <string>

#include "backend/VaultryEngine.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "player/TimedRecords.h"
#include "coach/CoachState.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "screens/Theme.h"

namespace {
// Counted from the start of an attempt, not from its answer; a request still in flight after this
// time holds the next one back too.
constexpr std::chrono::seconds kRetryEvery{5};
}  // namespace

// An empty result means a mode without a board: Show then sends nothing and Update leaves the best
// score's label alone.
std::string GameResult::StatisticOfMode(const std::string& mode) {
    if (mode == Consts::GameMode::ThreeMinutes) return Consts::PlayerStatistics::ThreeMinutesGame;
    if (mode == Consts::GameMode::TenMinutes) return Consts::PlayerStatistics::TenMinutesGame;
    return {};
}

void GameResult::Show() {
    gameObject().SetActive(true);
    if (AndroidTvChecker::IsAndroidOrFireTv() && mBackButton != nullptr) mBackButton->Select();
    mHandPlayed->SetText(std::to_string(GameState::GameHandPlayed));
    // 20 hands with 3 errors score 17; nothing clamps the difference at zero.
    const int score = GameState::GameHandPlayed - GameState::GameErrorCount;
    mScore->SetText(std::to_string(score));
    if (mCoachLine != nullptr) {
        const coach::SessionStats& s = coach::CoachState::Session();
        mCoachLine->SetText("Accuracy " + coach::FixedText(s.Accuracy() * 100, 1) + " %, given up " +
                            coach::FixedText(s.givenUp, 2) + " coins");
    }
    mLocalScore = score;
    const std::string statistic = StatisticOfMode(GameState::GameMode);
    // A record takes precedence over mPostScore, so a ranked game is never also posted as a bare
    // value here.
    if (!statistic.empty() && mRecord) {
        // Kept on disk first: a game that ends offline, or a quit now, loses nothing.
        TimedRecords::Keep({*mRecord, statistic, score});
        SetRankLine("Sending your score to the board...");
        SendRecord();
    } else if (!statistic.empty() && mPostScore && GameState::mVaultryEngine != nullptr) {
        GameState::mVaultryEngine->UpdateStatisticValue(statistic, score);
        GameState::mVaultryEngine->GetStatisticValue(statistic);
    } else if (!statistic.empty()) {
        SetRankLine("Not ranked: " + mUnrankedReason);
    }
    // Raised last, so listeners find the labels filled and any sending already begun.
    OnShow.Raise();
}

void GameResult::SetRankLine(const std::string& text) {
    if (mRankLine != nullptr) mRankLine->SetText(text);
}

void GameResult::SendRecord() {
    // Set before the call below: if the answer came during that call, setting it afterwards would
    // undo a final answer and start the retries again.
    mWaiting = true;
    mNextTry = engine::Clock::Steady() + kRetryEvery;
    const std::string id = mRecord->GameId;
    // mAlive dies with this popup, so the callback can tell that its captured pointer is gone. The
    // id is copied to pick this game's answer from those of other kept games.
    std::weak_ptr<bool> alive = mAlive;
    TimedRecords::SendKept([this, alive, id](const std::string& gameId,
                                             const std::optional<engine::TimedGameResult>& result,
                                             const engine::BackendError& error) {
        if (!alive.expired() && gameId == id) OnRecordAnswer(result, error);
    });
}

void GameResult::OnRecordAnswer(const std::optional<engine::TimedGameResult>& result,
                                const engine::BackendError& error) {
    const std::string statistic = StatisticOfMode(GameState::GameMode);
    if (result) {
        mWaiting = false;
        // The server's figure wins: with 17 here and 16 there, the label changes to 16.
        if (result->Score != mLocalScore) {
            engine::Log::Warning("PLIM: The server's score " + std::to_string(result->Score) +
                                 " differs from the table's " + std::to_string(mLocalScore) +
                                 "; the server's is shown");
            mScore->SetText(std::to_string(result->Score));
        }
        GameState::PlayerStatistics[statistic] = result->Best;
        SetRankLine(mWasOffline ? "Back online: your score " + std::to_string(result->Score) + " was sent to the board"
                                : "Your score is on the board");
        return;
    }
    if (TimedRecords::IsFinal(error)) {
        mWaiting = false;
        SetRankLine("Not ranked: the server refused the score (" + error.ErrorMessage + ")");
        return;
    }
    // Not final, so mWaiting stays true and Update tries again; the flag only changes the wording
    // of a later success.
    mWasOffline = true;
    SetRankLine(kOfflineText);
}

void GameResult::Update() {
    const std::string statistic = StatisticOfMode(GameState::GameMode);
    if (!statistic.empty()) {
        // Looked up with find, so that a missing best shows as 0 without adding an entry to the
        // shared map.
        const auto it = GameState::PlayerStatistics.find(statistic);
        mTopScore->SetText(std::to_string(it == GameState::PlayerStatistics.end() ? 0 : it->second));
    }
    // Repeated on every update, so the lock returns even if other code enables the button
    // meanwhile.
    if (DealButton != nullptr) DealButton->SetInteractable(false);
    // Offline at the end: the kept record is tried again while the popup waits.
    if (mWaiting && mRecord && !TimedRecords::InFlight(mRecord->GameId) && engine::Clock::Steady() >= mNextTry)
        SendRecord();
}

GameResult& GameResult::AddTo(engine::Layout& parent, engine::Button* dealButton) {
    using engine::Color;
    using engine::TextAlign;
    // Upright, wider, so that the coach's line keeps to one line at its size there.
    engine::Layout box =
        Theme::FramedPopup(parent, "GameResult", {390, 150, 500, 420}, engine::Rect{80, 410, 560, 440});
    // The component sits on the parent of the box's object, so that parent is what Show activates
    // and IsVisible asks about.
    auto& result = box.Object().Parent()->AddComponent<GameResult>();
    result.DealButton = dealButton;
    const bool tall = box.Portrait();
    // Half of 560 - 500 is 30, which keeps the rows centred: the side margins are 50 in the narrow
    // box and 80 in the wide one.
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
    result.mRankLine = &box.AddText("RankLine", {tall ? 10.0f : 20.0f, 66, tall ? 540.0f : 460.0f, 30}, "",
                                    Theme::Label(tall ? 23 : 20, Theme::InkTable, TextAlign::Center));
    box.AddText("ScoreHint", {tall ? 10.0f : 30.0f, 264, tall ? 540.0f : 440.0f, 30},
                "Score: hands played less trainer errors", Theme::Label(tall ? 23 : 18, Theme::MutedInk));
    // Starts where the hint above ends, 264 + 30 = 294, and ends at 324, just clear of the button
    // at 330; upright the figures are 300, 330 and 350.
    result.mCoachLine = &box.AddText("CoachLine", {tall ? 10.0f : 30.0f, tall ? 300.0f : 294.0f, tall ? 540.0f : 440.0f, 30},
                                     "", Theme::Label(tall ? 23 : 20, Theme::InkTable, TextAlign::Center, true));
    result.mBackButton = &box.AddButton("BackButton", {in + 110, tall ? 350.0f : 330.0f, 280, 60}, "MAIN MENU", {},
                                        Theme::FramedGoldButton(28));
    return result;
}
