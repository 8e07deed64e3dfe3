#pragma once
// The table screen ("GamePlay"): deals, lets the player hold, asks the trainer
// tip about weak holds, draws and settles through GameState. It drives the
// card-by-card reveal, the banner and the table's popups, the bet ladder, the
// clock and the end of timed games, maps Up and the pad to the draw, and saves
// when the app loses focus.
//
// States of a hand (DealButtonState in brackets):
//   first-deal wait [Deal] -> deal reveal [Draw] -> draw wait [Draw]
//   -> draw reveal [Deal] -> deal wait [Deal] -> deal reveal ...

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cardlogic/Hand.h"
#include "coach/HandRecord.h"
#include "platform/BackendClient.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "screens/SceneController.h"

class AlertBox;
class BetBoard;
class DoubleWinByPost;
class DrawEngine;
class GameResult;
class GenericAlert;
class HandCard;
class HandResultFrame;
class OutOfCoinsPopup;
class Popup;
class RateUsController;
class StoreController;
class StrategyChart;
class TrainerTip;
namespace engine {
struct FacebookShareResult;
}

class GamePlayController : public SceneController {
public:
    int mNumberOfShareSuggestions = 0;
    bool mShowRateUsNextTime = false;
    static constexpr std::array<double, 9> Bets = {1.25, 2.5, 5, 25, 50, 100, 250, 500, 1000};
    static constexpr int CARD_BACK_INDEX = 52;
    bool mUpWasClicked = false;
    engine::Button* mDealButton = nullptr;
    engine::Button* mBetMoreButton = nullptr;
    engine::Button* mBetMinusButton = nullptr;
    engine::Text* mTimeText = nullptr;
    engine::Text* mCreditText = nullptr;
    engine::Text* mBetText = nullptr;
    engine::Text* mGameTypeText = nullptr;
    BetBoard* mBetBoard = nullptr;
    StoreController* mStore = nullptr;
    RateUsController* mRateUs = nullptr;
    HandResultFrame* mHandResultFrame = nullptr;
    TrainerTip* mTrainerTipFrame = nullptr;
    AlertBox* mAlertExitsDuringHand = nullptr;
    GameResult* mGameResult = nullptr;
    DoubleWinByPost* mDoubleYourWinsByPost = nullptr;
    GenericAlert* mThankYouForSharing = nullptr;
    OutOfCoinsPopup* mOutOfCoinsPopup = nullptr;
    std::array<engine::Button*, 5> mHandCardsButtons{};
    std::array<engine::SpritePtr, 53> mAllCardsImages{};
    ::DrawEngine* DrawEngine = nullptr;
    // On the steady clock: a change of the wall clock neither stretches nor ends a game.
    std::chrono::milliseconds mGameStart = engine::Clock::Steady();
    std::chrono::milliseconds mElapedTime{0};

    // A timed game: dealt from its seed, and its record (the holds and the
    // moment of each draw) for the backend's check.
    std::uint32_t mTimedSeed = 0;
    int mTimedSeconds = 0;  // of play, as the backend's board has it; 0: the mode's own
    std::vector<engine::TimedGameHand> mTimedRecord;
    std::string mTimedGameId;      // empty: not ranked (yet)
    bool mTimedStarting = false;   // asked the backend for the game, no answer yet
    std::string mUnrankedReason;
    bool mPostTimedScore = false;  // the backend keeps no checked games: the score is posted as it is
    static constexpr std::chrono::seconds kTimedStartWait{5};
    // Shown before the first deal of a timed game that started without the server.
    static constexpr const char* kNeedsServerText = "Timed games need the server: not ranked";

    // The coach's session panel and the key help (layout).
    engine::GameObject* mCoachPanel = nullptr;
    engine::Text* mCoachPanelTitle = nullptr;
    engine::Text* mCoachPanelText = nullptr;
    engine::GameObject* mCoachPanelShow = nullptr;  // the small button that brings the panel back
    engine::GameObject* mKeyHelp = nullptr;
    // Practice: the hint button, and per slot the mark of the coach's best hold.
    engine::Button* mHintButton = nullptr;
    // The strategy chart over the table (from the tip).
    StrategyChart* mStrategyChart = nullptr;
    void ShowStrategyChart();
    // The top bar's title, which names a pay table other than 9/6.
    engine::Text* mPayTableTitle = nullptr;
    std::array<engine::GameObject*, 5> mHintMarks{};
    // Per slot, the frame of a winning card after the draw.
    std::array<engine::GameObject*, 5> mWinMarks{};

    std::string SceneName() const override;
    void OnBackClicked() override;

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

    // Bound in the layout.
    void OnDealClicked();
    void ChangeBetMore();
    void ChangeBetLess();
    void OnCardClicked();
    void ReplaceCard(int cardIndex, const CardRef& newCard);
    void DeactivateDealButton();
    void OnDrawFinished();
    void ShareToFacebook();

    void DealNewHand();
    void OnDrawClicked();
    void Draw();
    Hand GetHeldHand() const;
    void SetCardToBack(int cardIndex);
    void SetHandCardState(bool state);
    void TaggleBetButtons(bool state);
    void SetDealButtonState(bool state);
    void ActivateDealButton();
    void SelectDealDrawButton();
    void ReverseDealButtonState();
    void UpdateChangingPlayerDataInUI();
    void OnShareComplited(const engine::FacebookShareResult& result);

    // Kept for layouts that bind them; the table itself never calls them.
    void DisableAllGameButtons();
    void DisableAllGameButtonsPreform();

    // The clock label: minutes part and seconds part, two digits each ("03:07").
    static std::string ClockText(std::chrono::milliseconds elapsed);

    // The coach's controls (bound in the layout) and keys.
    void HideCoachPanel();
    void ShowCoachPanel();
    void ToggleKeyHelp();
    // Slot 0..4, as a press of the card in the draw wait.
    void ToggleHold(int slot);
    // Practice, in the draw wait: marks the coach's best hold on the cards (by
    // exact value once the tables are built, by the list before). The hand is
    // then recorded as hinted: neither a mistake nor accurate.
    void ShowHint();
    void RefreshCoachPanel();
    // "Hands 12  Mistakes 3 ..." of this visit.
    static std::string SessionText();

private:
    void WaitingForUserToFirstDeal();
    void WaitingForUserToDraw();
    void WaitingForUserToDeal();
    HandCard* SlotCard(int index) const;
    bool TimedGameIsOver() const;
    bool IsTimedGame() const;
    void StartTimedGame();
    void OnTimedGameStart(const std::optional<engine::TimedGameStart>& start, const engine::BackendError& error);
    void TimedGameUnranked(const std::string& reason);
    std::chrono::milliseconds mTimedAskedAt{0};
    // The reveal's delay between cards for the chosen speed (negative: all at once).
    float RevealDelay() const;
    // The settled hand into the coach's history (judged now, or once the exact
    // tables are built).
    void RecordHand();
    bool AskTip();
    void HandleCoachKeys();
    // TV mode: the first card slot in the draw wait, else the deal/draw button.
    void SelectHandFocus();
    void KeepSelectionOnTheTable();
    static bool HoldsSelection(const Popup& popup);

    std::string mShareAlertTitle;  // the share alert's title as laid out
    double mBetAtDeal = 0;
    std::string mDealSource;
    bool mTipShownThisHand = false;
    bool mHintedThisHand = false;
    void ClearHintMarks();
    void ShowWinningCards(bool show);
    void UpdateHintButton();
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
