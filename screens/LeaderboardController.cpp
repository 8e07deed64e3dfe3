/*
 * Shows one of two leaderboards and switches between them. A switch locks the arrows, blanks the
 * rows and requests the other board; the engine's update event then fills the rows and unlocks the
 * arrows. Without an engine or a login no answer is expected, so the offline path shows a notice
 * and unlocks them itself. The current board's name ties request and answer together.
 */
#include "screens/LeaderboardController.h"

#include "backend/VaultryEngine.h"
#include "platform/EventSystem.h"
#include "platform/Log.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/GameState.h"

using engine::Log;

namespace {
void Blank(engine::Text* label) {
    if (label) label->SetText("");
}
void Show(engine::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}
}  // namespace

std::string LeaderboardController::SceneName() const { return Consts::Scenes::Leaderboard; }

void LeaderboardController::Start() {
    SceneController::Start();
    // The layout's colours have to be saved before ClearRows runs, because ClearRows writes the
    // saved ones back to the labels.
    for (int i = 0; i < kTopRows; ++i)
        if (mTopNames[i]) mTopNameColors[i] = mTopNames[i]->color;
    for (int i = 0; i < kLowerRows; ++i)
        if (mButtomNames[i]) mButtomNameColors[i] = mButtomNames[i]->color;
    ClearRows();
    mCurrentLeaderboard = mLeaderboards[0];
    const std::string name = GameState::Username();
    Show(mPlayerName, name.empty() ? std::string() : "Playing as " + name);
    if (auto& vaultry = GameState::mVaultryEngine) {
        vaultry->UpdateLoaderboard(mCurrentLeaderboard);
        mListener = vaultry->LeaderboardUpdated.AddListener(
            [this](const void*, const VaultryEventArgs&) { OnLeaderboardUpdated(); });
        mListening = true;
    }
    // The arrows stay locked until the update arrives. The offline check has to follow, since it
    // unlocks them again when there is no server.
    SetButtonsState(false);
    ShowOfflineIfNeeded();
}

void LeaderboardController::OnDestroy() {
    // The listener captures this controller, so it must be removed before the controller goes. The
    // engine is tested again because it may no longer be there.
    if (mListening && GameState::mVaultryEngine)
        GameState::mVaultryEngine->LeaderboardUpdated.RemoveListener(mListener);
    mListening = false;
    SceneController::OnDestroy();
}

// With just two boards, left and right lead to the same one.
void LeaderboardController::LeftClicked() { SwitchBoard(); }
void LeaderboardController::RightClicked() { SwitchBoard(); }

void LeaderboardController::SwitchBoard() {
    SetButtonsState(false);
    ClearRows();
    mCurrentLeaderboard = mCurrentLeaderboard == mLeaderboards[0] ? mLeaderboards[1] : mLeaderboards[0];
    if (GameState::mVaultryEngine) GameState::mVaultryEngine->UpdateLoaderboard(mCurrentLeaderboard);
    ShowOfflineIfNeeded();
}

void LeaderboardController::ShowOfflineIfNeeded() {
    const bool offline = !GameState::mVaultryEngine || !VaultryEngine::IsLoggedIn();
    if (mStatusText) {
        mStatusText->gameObject().SetActive(offline);
        mStatusText->SetText(offline ? "The leaderboards need the server, which cannot be reached now." : "");
    }
    // The board's name still says which board this is.
    if (offline) Show(mBoardName, mCurrentLeaderboard);
    // With no answer coming, either arrow still switches the board.
    if (offline) SetButtonsState(true);
}

void LeaderboardController::SetButtonsState(bool state) {
    auto* events = engine::EventSystem::Current();
    if (!state && events) {
        // The focus is noted before the arrows are disabled, so that it can be restored on
        // unlocking. If nothing is selected, the event system's first object serves instead.
        mLastButtonSelected = events->CurrentSelectedGameObject();
        if (!mLastButtonSelected) mLastButtonSelected = events->FirstSelectedGameObject();
    }
    if (mLeftButton) mLeftButton->SetInteractable(state);
    if (mRightButton) mRightButton->SetInteractable(state);
    if (state && AndroidTvChecker::IsAndroidOrFireTv() && mLastButtonSelected) {
        // The remembered object need not be a button; if it is not, the focus stays where it is.
        if (auto* button = mLastButtonSelected->GetComponent<engine::Button>()) button->Select();
    }
}

void LeaderboardController::ClearRows() {
    for (int i = 0; i < kTopRows; ++i) {
        Blank(mTopNames[i]);
        Blank(mTopScores[i]);
        // ShowName only ever sets the highlight. Without this reset, the player's colour would
        // stay on the row after a switch to a board where someone else holds it.
        if (mTopNames[i]) mTopNames[i]->color = mTopNameColors[i];
    }
    for (int i = 0; i < kLowerRows; ++i) {
        Blank(mButtomPositions[i]);
        Blank(mButtomNames[i]);
        Blank(mButtomScores[i]);
        if (mButtomNames[i]) mButtomNames[i]->color = mButtomNameColors[i];
    }
}

// Writes the name and colours the row if it is the player's. An empty player id matches no row,
// even one whose own id is empty.
void LeaderboardController::ShowName(engine::Text* label, const LeaderboardItem& row, const std::string& player) {
    if (!label) return;
    label->SetText(row.Username);
    // By id: names are made up and not unique.
    if (!player.empty() && row.PlayerId == player) label->color = kPlayerColor;
}

void LeaderboardController::OnLeaderboardUpdated() {
    Log::Info("PLIM: Leaderboard updated from Vaultry!");
    SetButtonsState(true);
    if (mStatusText) mStatusText->gameObject().SetActive(false);
    // A lasting empty list lets the reference below bind to either case without a copy. A board
    // that is not in the map then counts as having 0 entries.
    static const std::vector<LeaderboardItem> kNone;
    const auto& boards = GameState::mVaultryEngine->mLeaderboards;
    const auto found = boards.find(mCurrentLeaderboard);
    const auto& entries = found != boards.end() ? found->second : kNone;
    Show(mBoardName, mCurrentLeaderboard);
    const int count = static_cast<int>(entries.size());
    Log::Info("PLIM: Leaderboard " + mCurrentLeaderboard + " has " + std::to_string(count) + " results.");
    const std::string& player = VaultryEngine::vaultryID();
    // Stops at whichever ends first, the rows or the entries. Rows past the last entry are not
    // written here; blanking them is the work of ClearRows.
    for (int i = 0; i < kTopRows && i < count; ++i) {
        ShowName(mTopNames[i], entries[i], player);
        Show(mTopScores[i], std::to_string(entries[i].Score));
    }
    for (int i = kTopRows; i < kTopRows + kLowerRows && i < count; ++i) {
        // The lower rows continue the same list, so entry kTopRows lands in lower row 0 and the
        // next one in row 1.
        const int row = i - kTopRows;
        ShowName(mButtomNames[row], entries[i], player);
        Show(mButtomScores[row], std::to_string(entries[i].Score));
        // Positions count from 0 and are shown from 1, so 3 prints as 4. Widening before the
        // addition keeps a largest int from overflowing.
        Show(mButtomPositions[row], std::to_string(static_cast<long long>(entries[i].Position) + 1));
    }
}
