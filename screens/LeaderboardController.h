#pragma once
// The online high scores of the two timed modes, one board at a time: the top
// three, then up to seven rows around the player, the player's name in blue.

#include <array>
#include <string>

#include "backend/VaultryEngine.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/GameObject.h"
#include "platform/Geometry.h"
#include "platform/Text.h"
#include "screens/SceneController.h"

class LeaderboardController : public SceneController {
public:
    static constexpr int kTopRows = 3;
    static constexpr int kLowerRows = 7;

    std::array<std::string, 2> mLeaderboards{"Top 3 minutes", "Top 10 minutes"};
    std::string mCurrentLeaderboard;

    // Set in the layout; either switching button may be absent.
    engine::Text* mBoardName = nullptr;
    std::array<engine::Text*, kTopRows> mTopNames{};
    std::array<engine::Text*, kTopRows> mTopScores{};
    std::array<engine::Text*, kLowerRows> mButtomPositions{};
    std::array<engine::Text*, kLowerRows> mButtomNames{};
    std::array<engine::Text*, kLowerRows> mButtomScores{};
    // The stored display name, and the word shown when the boards cannot be had.
    engine::Text* mPlayerName = nullptr;
    engine::Text* mStatusText = nullptr;
    engine::Button* mLeftButton = nullptr;
    engine::Button* mRightButton = nullptr;

    engine::GameObject* mLastButtonSelected = nullptr;

    static constexpr engine::Color kPlayerColor = engine::Color::RGB(0, 0, 255, 255);

    std::string SceneName() const override;

    void Start() override;
    void OnDestroy() override;

    void LeftClicked();
    void RightClicked();

private:
    void SetButtonsState(bool state);
    void SwitchBoard();
    void ClearRows();
    // Offline, no board answers: say so rather than leave the screen blank.
    void ShowOfflineIfNeeded();
    void OnLeaderboardUpdated();
    void ShowName(engine::Text* label, const LeaderboardItem& row, const std::string& player);

    // Listening ends with the screen, so a later visit is not served by this one.
    VaultryEngine::SenderEvent::Id mListener = 0;
    bool mListening = false;
    // Colour of the name labels as laid out, for rows that do not show the player.
    std::array<engine::Color, kTopRows> mTopNameColors{};
    std::array<engine::Color, kLowerRows> mButtomNameColors{};
};
