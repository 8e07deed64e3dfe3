#pragma once
// Ends a timed game: hands played, score (hands minus trainer errors), the
// player's best score, and the score posted to the mode's backend statistic.
// Once shown it stays and keeps the deal button locked.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/BackendClient.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "platform/Layout.h"
#include "platform/Text.h"
#include "screens/ComponentBase.h"

class GameResult : public ComponentBase {
public:
    engine::Text* mHandPlayed = nullptr;
    engine::Text* mScore = nullptr;
    engine::Text* mTopScore = nullptr;
    engine::Button* mBackButton = nullptr;
    // The coach's line: the game's accuracy and value given up.
    engine::Text* mCoachLine = nullptr;
    engine::Event<> OnShow;
    engine::Button* DealButton = nullptr;
    // Whether and how the score reaches the board: sending, sent, offline, refused, not ranked.
    engine::Text* mRankLine = nullptr;

    // Set by the table before Show: the record of a game the backend started
    // (ranked), or nothing, with the reason the game is not ranked.
    std::optional<engine::TimedGameRecord> mRecord;
    std::string mUnrankedReason;
    // The game's board could not start a checked game (a backend without timed
    // boards): the score is posted to the statistic as it is.
    bool mPostScore = false;

    void Show();
    void Update() override;

    // The board (statistic) of a timed mode; empty for the untimed one.
    static std::string StatisticOfMode(const std::string& mode);
    static constexpr const char* kOfflineText = "Offline — your score will be sent when you are back online";

    bool IsVisible() const { return gameObject().ActiveSelf(); }

    // The layout: the hidden popup "GameResult" (Theme::FramedPopup); the showing
    // screen binds its back button.
    static GameResult& AddTo(engine::Layout& parent, engine::Button* dealButton);

private:
    void SendRecord();
    void SetRankLine(const std::string& text);
    void OnRecordAnswer(const std::optional<engine::TimedGameResult>& result, const engine::BackendError& error);
    int mLocalScore = 0;
    bool mWaiting = false;  // the record is kept, its answer not final yet
    bool mWasOffline = false;
    std::chrono::milliseconds mNextTry{0};
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
