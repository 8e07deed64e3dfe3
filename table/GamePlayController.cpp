/*
 * Runs the rounds of the poker table: a deal checks the bet, turns the slots over and reveals five
 * cards, the player marks holds, and a draw replaces the rest, settles the hand and reveals again.
 * GameState::DealButtonState holds the phase; it flips as soon as the cards are decided, and the
 * end of a reveal reads it to pick the next wait. Practice adds hints, tips and planned deals,
 * while a timed game deals from a seed and keeps a record of its holds for the result screen.
 * Update moves the clock, the keys and the hand ledger.
 */
#include "table/GamePlayController.h"

#include "table/HandLedger.h"

#include <algorithm>

#include "analysis/CardCode.h"
#include "backend/VaultryEngine.h"
#include "cardlogic/MadeHand.h"
#include "cardlogic/MyExtentions.h"
#include "coach/CoachState.h"
#include "contract/BackendTypes.h"
#include "platform/EventSystem.h"
#include "platform/FacebookClient.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "player/AnalyticsEngine.h"
#include "player/AndroidTvChecker.h"
#include "player/BuildSettings.h"
#include "player/Consts.h"
#include "player/Encodings.h"
#include "player/GameState.h"
#include "player/TextFormat.h"
#include "screens/AlertBox.h"
#include "screens/GenericAlert.h"
#include "screens/Popup.h"
#include "screens/RateUsController.h"
#include "store/OutOfCoinsPopup.h"
#include "store/StoreController.h"
#include "table/BetBoard.h"
#include "table/Blink.h"
#include "table/DebugSettings.h"
#include "table/DoubleWinByPost.h"
#include "table/DrawEngine.h"
#include "table/GameResult.h"
#include "table/HandCard.h"
#include "table/HandResultFrame.h"
#include "table/SoundManager.h"
#include "table/StrategyChart.h"
#include "table/TrainerTip.h"

namespace {
// Taken from the server's reveal step as float seconds, so the normal pace follows that constant.
constexpr float kRevealDelay = std::chrono::duration<float>(server::kRevealStep).count();
constexpr float kFastRevealDelay = 0.05f;
// DrawEngine reads a negative delay as the whole reveal in one frame; a delay of 0 would still
// show one card a frame.
constexpr float kInstantReveal = -1.0f;
// Stronger ranks have smaller values, so HighPair is the weakest hand that pays and the test is
// "at most", not "at least".
constexpr bool IsPaying(HandRank rank) { return static_cast<int>(rank) <= static_cast<int>(HandRank::HighPair); }
}  // namespace

std::string GamePlayController::SceneName() const { return Consts::Scenes::GamePlay; }

std::string GamePlayController::ClockText(std::chrono::milliseconds elapsed) {
    using namespace std::chrono;
    // An elapsed 754,900 ms is cut to 754 s and shown as 12:34. A negative time shows as 00:00,
    // and after 60 minutes the minutes start again at 00, as hours are not shown.
    const auto totalSeconds = std::max<long long>(0, duration_cast<seconds>(elapsed).count());
    const long long minutesPart = (totalSeconds / 60) % 60;
    const long long secondsPart = totalSeconds % 60;
    return TextFormat::TwoDigits(minutesPart) + ":" + TextFormat::TwoDigits(secondsPart);
}

// Gives null for a slot without a button or without a HandCard, which callers treat as not held.
// The index is not checked here and must be 0 to 4.
HandCard* GamePlayController::SlotCard(int index) const {
    engine::Button* slot = mHandCardsButtons[static_cast<std::size_t>(index)];
    return slot != nullptr ? slot->GetComponent<HandCard>() : nullptr;
}

void GamePlayController::Start() {
    SceneController::Start();
    if (mThankYouForSharing != nullptr && mThankYouForSharing->mTitleText != nullptr)
        mShareAlertTitle = mThankYouForSharing->mTitleText->GetText();
    UpdateChangingPlayerDataInUI();
    // Has to run before the timed start below: it sets the played count to 0, which the seeded
    // shuffle takes as the hand's index and TimedGameUnranked takes as "no hand yet".
    WaitingForUserToFirstDeal();
    mGameTypeText->SetText(GameState::GameMode);
    AnalyticsEngine::SetUsername(GameState::Username());

    HandLedger::Pump();  // hands an earlier run left waiting belong before this visit
    // Practice pays on the chosen table; timed games always play 9/6, one contest.
    GameState::PayTable = GameState::GameMode == Consts::GameMode::Practice && GameState::Settings
                              ? GameState::Settings->GetPayTable()
                              : std::string(PayTables::kDefault);
    // The coach must value holds by the same table the hands are paid from, or its best hold could
    // differ from the one that pays best here.
    coach::CoachState::UsePayTable(GameState::PayTable);
    if (mPayTableTitle != nullptr)
        mPayTableTitle->SetText(GameState::PayTable == PayTables::kDefault ? std::string("JACKS OR BETTER")
                                                                           : "JACKS OR BETTER " + GameState::PayTable);
    coach::CoachState::StartSession();
    if (GameState::GameMode == Consts::GameMode::Practice) {
        // Practice deals come as the coach plans them (ordinary, drill, tough, replay).
        GameState::ShuffleDeck = [this](Deck& deck) { mDealSource = coach::CoachState::ShuffleForDeal(deck); };
    } else {
        coach::CoachState::Plan(coach::CoachState::DealKind::Ordinary);
        // Every hand of a timed game comes from its seed, so the backend can replay it.
        mTimedSeed = MyExtentions::ThreadSafeRandom::ThisThreadsRandom().NextUInt32();
        // The lambda reads the seed and the count at the time of each deal, so a seed that arrives
        // from the backend later applies without setting the hook again. The count rises at the
        // draw: the first deal uses index 0, the second 1.
        GameState::ShuffleDeck = [this](Deck& deck) { deck.ShuffleForHand(mTimedSeed, GameState::GameHandPlayed); };
        StartTimedGame();
    }
    if (GameState::Settings && !GameState::Settings->GetCoachPanelShown())
        HideCoachPanel();
    else
        ShowCoachPanel();
    if (mKeyHelp != nullptr) mKeyHelp->SetActive(false);
    ClearHintMarks();
    ShowWinningCards(false);
    UpdateHintButton();
}

std::string GamePlayController::SessionText() {
    // Accuracy is a fraction here: 0.975 is shown as 97.5 %.
    const coach::SessionStats& s = coach::CoachState::Session();
    return "Hands " + std::to_string(s.hands) + "\nMistakes " + std::to_string(s.mistakes) + "\nAccuracy " +
           coach::FixedText(s.Accuracy() * 100, 1) + " %\nGiven up " + coach::FixedText(s.givenUp, 2) + " coins";
}

void GamePlayController::RefreshCoachPanel() {
    if (mCoachPanelText != nullptr) mCoachPanelText->SetText(SessionText());
    if (mCoachPanelTitle != nullptr) {
        using Kind = coach::CoachState::DealKind;
        const Kind plan = coach::CoachState::Planned();
        // Any plan other than Drill and Tough, Ordinary among them, gets the plain title.
        mCoachPanelTitle->SetText(plan == Kind::Drill   ? "COACH: DRILL"
                                  : plan == Kind::Tough ? "COACH: TOUGH HANDS"
                                                        : "COACH");
    }
}

// The panel and the button that brings it back trade places, here and in ShowCoachPanel. The
// choice goes into the settings, where Start reads it on the next visit.
void GamePlayController::HideCoachPanel() {
    if (mCoachPanel != nullptr) mCoachPanel->SetActive(false);
    if (mCoachPanelShow != nullptr) mCoachPanelShow->SetActive(true);
    if (GameState::Settings) GameState::Settings->SetCoachPanelShown(false);
}

void GamePlayController::ShowCoachPanel() {
    if (mCoachPanel != nullptr) mCoachPanel->SetActive(true);
    if (mCoachPanelShow != nullptr) mCoachPanelShow->SetActive(false);
    if (GameState::Settings) GameState::Settings->SetCoachPanelShown(true);
    RefreshCoachPanel();
}

void GamePlayController::ToggleKeyHelp() {
    if (mKeyHelp != nullptr) mKeyHelp->SetActive(!mKeyHelp->ActiveSelf());
}

// Presses the slot's own button instead of setting the hold, so a key has the same effect as a
// touch on the card.
void GamePlayController::ToggleHold(int slot) {
    if (slot < 0 || slot > 4 || GameState::DealButtonState != DealButtonState::Draw) return;
    engine::Button* button = mHandCardsButtons[static_cast<std::size_t>(slot)];
    // The phase is already Draw while the deal is still being revealed; the Interactable test
    // keeps the keys out until WaitingForUserToDraw switches the slots on.
    if (button != nullptr && button->Interactable() && button->gameObject().ActiveInHierarchy()) button->Press();
}

void GamePlayController::ShowHint() {
    if (GameState::GameMode != Consts::GameMode::Practice || GameState::DealButtonState != DealButtonState::Draw ||
        DrawEngine->IsDrawing())
        return;
    const auto dealt = analysis::CardCode::FromHand(GameState::DealtHand);
    if (!dealt) return;
    // The coach's exact values choose the hold once its tables are built. Until then the first
    // entry of the hand's own list does, so that list must hold at least one entry.
    std::uint8_t best = 0;
    if (const coach::Coach* exact = coach::CoachState::Tables())
        best = coach::Coach::BestMask(exact->Values(*dealt));
    else
        best = TrainerTip::MaskOf(GameState::DealtHand.GetBestHandsToHeld().front().second);
    // Bit p of the mask stands for slot p, as the cards are dealt to the slots in hand order. A
    // mask of 5, binary 00101, lights slots 0 and 2 and clears the other marks.
    for (std::size_t p = 0; p < mHintMarks.size(); ++p)
        if (mHintMarks[p] != nullptr) mHintMarks[p]->SetActive((best >> p & 1U) != 0);
    // Asking again in the same hand repaints the marks but logs nothing more. The flag also goes
    // into the hand's record, and DealNewHand clears it.
    if (!mHintedThisHand) engine::Log::Info("Coach: hint shown, best hold " + coach::HeldCardsText(*dealt, best));
    mHintedThisHand = true;
}

void GamePlayController::ShowStrategyChart() {
    if (mStrategyChart != nullptr) mStrategyChart->Show();
}

void GamePlayController::ClearHintMarks() {
    for (engine::GameObject* mark : mHintMarks)
        if (mark != nullptr) mark->SetActive(false);
}

void GamePlayController::ShowWinningCards(bool show) {
    // A mask of 0 clears the marks, so hiding takes the same path as showing. FinalHand is built
    // in slot order, which lets bit p stand for slot p.
    const std::uint8_t mask = show ? PayingCards(GameState::FinalHand) : 0;
    for (std::size_t p = 0; p < mWinMarks.size(); ++p)
        if (mWinMarks[p] != nullptr) mWinMarks[p]->SetActive((mask >> p & 1U) != 0);
}

void GamePlayController::UpdateHintButton() {
    if (mHintButton == nullptr) return;
    const bool practice = GameState::GameMode == Consts::GameMode::Practice;
    mHintButton->gameObject().SetActive(practice);
    // Counts on DrawEngine clearing its drawing flag before it raises OnDrawFinished; otherwise
    // the button would stay off when the deal's reveal ends.
    mHintButton->SetInteractable(practice && GameState::DealButtonState == DealButtonState::Draw &&
                                 !DrawEngine->IsDrawing());
}

void GamePlayController::HandleCoachKeys() {
    using engine::Input;
    using engine::KeyCode;
    // Stands before the popup test below, so the key help can be switched while a popup covers the
    // hand.
    if (Input::GetKeyDown(KeyCode::H) || Input::GetKeyDown(KeyCode::F1)) ToggleKeyHelp();
    // In the draw wait a popup's shade keeps touches off the hand beneath it, and
    // the table's keys too. Between hands Space still deals, as a deal closes the
    // store, the out-of-coins popup and the share offer and alert.
    const engine::Scene* scene = gameObject().GetScene();
    if (GameState::DealButtonState == DealButtonState::Draw && scene != nullptr && Popup::Topmost(*scene) != nullptr)
        return;
    constexpr KeyCode kSlots[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Alpha5};
    // Keys 1 to 5 stand for slots 0 to 4.
    for (int i = 0; i < 5; ++i)
        if (Input::GetKeyDown(kSlots[i])) ToggleHold(i);
    if (Input::GetKeyDown(KeyCode::T) && mHintButton != nullptr && mHintButton->Interactable() &&
        mHintButton->gameObject().ActiveInHierarchy())
        mHintButton->Press();
    // Goes through the button, so Space does nothing whenever the button itself is off or hidden.
    if (Input::GetKeyDown(KeyCode::Space) && mDealButton->Interactable() &&
        mDealButton->gameObject().ActiveInHierarchy())
        mDealButton->Press();
}

void GamePlayController::WaitingForUserToFirstDeal() {
    mHandResultFrame->ShowStartGame();
    SetHandCardState(false);
    // These counters live in GameState and outlast the screen, so a new visit has to set them
    // back.
    GameState::GameErrorCount = 0;
    GameState::GameHandPlayed = 0;
}

void GamePlayController::Update() {
    // Taken anew from the start time each frame rather than summed from frame times, so slow
    // frames add no drift and a start moved by OnTimedGameStart shows at once.
    mElapedTime = std::max(std::chrono::milliseconds{0}, engine::Clock::Steady() - mGameStart);
    mTimeText->SetText(ClockText(mElapedTime));

    // A held stick keeps its axis above 0.2 for many frames. Comparing with the last frame's value
    // turns that into a single press.
    const bool up = engine::Input::GetKeyDown(engine::KeyCode::UpArrow) || engine::Input::GetAxis("Vertical") > 0.2f;
    // Up also moves the selection inside a popup, so it draws only when none covers the table.
    const engine::Scene* scene = gameObject().GetScene();
    if (up && !mUpWasClicked && GameState::DealButtonState == DealButtonState::Draw && mDealButton->Interactable() &&
        (scene == nullptr || Popup::Topmost(*scene) == nullptr))
        mDealButton->Press();
    // Stored even when the press was refused, so an Up still held while a popup closes does not
    // draw the hand.
    mUpWasClicked = up;

    HandleCoachKeys();
    KeepSelectionOnTheTable();
    if (HandLedger::PumpSoon()) RefreshCoachPanel();
}

void GamePlayController::OnDestroy() {
    // Expires the weak copies held by the backend and share callbacks, so an answer that comes
    // later does not touch this destroyed object.
    mAlive.reset();
    // Hands settled before the tables were built are judged once they are,
    // frames later, rather than left for the next run; nothing waits here.
    HandLedger::PumpLater();
    // The hook captures this controller; left in place, the next shuffle would call into a
    // destroyed screen.
    GameState::ShuffleDeck = nullptr;
    coach::CoachState::Plan(coach::CoachState::DealKind::Ordinary);
}

void GamePlayController::OnApplicationFocus(bool hasFocus) {
    // On a phone, losing the focus can be the last moment before the system ends the app, so the
    // settings are saved then and not when the focus returns.
    if (!hasFocus && VaultryEngine::IsLoggedIn() && GameState::Settings) GameState::Settings->SaveAll(true);
}

void GamePlayController::OnBackClicked() {
    // The first Back in the middle of a hand brings up the exit alert. A second one, with the
    // alert already showing, goes on to the base class.
    if (GameState::DealButtonState == DealButtonState::Draw && !mAlertExitsDuringHand->gameObject().ActiveSelf()) {
        mAlertExitsDuringHand->Show();
        return;
    }
    SceneController::OnBackClicked();
}

void GamePlayController::OnDealClicked() {
    // Hide raises OnHide even when the offer was not showing, so its listeners run at each press
    // of this button.
    mDoubleYourWinsByPost->Hide();
    mThankYouForSharing->Hide();
    // Blink would go on toggling its image into the next hand, so it is removed as soon as the
    // player moves on.
    if (auto* blink = mHandResultFrame->GetComponent<Blink>()) engine::Destroy(*blink);
    // One button serves both steps. The phase decides which, not the caption, so the two must
    // change together, as ReverseDealButtonState does.
    if (GameState::DealButtonState == DealButtonState::Draw) {
        engine::Log::Info("Draw clicked!");
        OnDrawClicked();
    } else {
        engine::Log::Info("Deal clicked!");
        DealNewHand();
    }
}

void GamePlayController::DealNewHand() {
    // No hand may be dealt before the seed is settled, or its cards would not match the game the
    // server knows. The wait is tested on a press: an early press leaves the table as it is, and
    // the first press after the limit goes on unranked and deals.
    if (mTimedStarting) {
        // The deals come from the backend's seed: wait for it, a little.
        if (engine::Clock::Steady() - mTimedAskedAt < kTimedStartWait) {
            engine::Log::Info("PLIM: Waiting for the timed game's start");
            return;
        }
        TimedGameUnranked("the game server did not answer in time");
    }
    auto& settings = *GameState::Settings;
    // A credit of 25 still covers a bet of 25. The deal stops here, before any card is turned
    // over, when the bet is larger than the credit.
    if (settings.GetBet() > settings.GetCredit()) {
        mOutOfCoinsPopup->Show();
        return;
    }
    mStore->Hide();
    mOutOfCoinsPopup->Hide();
    mHandResultFrame->Hide();
    for (int i = 0; i < 5; ++i) {
        SetCardToBack(i);
        if (HandCard* card = SlotCard(i)) card->SetIsCardHeld(false);
    }
    engine::Log::Info("PLIM: Dealing new hand");
    // Noted now because the record is written at the draw and must carry the bet this hand was
    // dealt at.
    mBetAtDeal = settings.GetBet();
    // The practice shuffle hook replaces this with the coach's source, so it has to be set before
    // GameState::DealNewHand and not after.
    mDealSource = coach::DealSource::Shuffle;
    mTipShownThisHand = false;
    mHintedThisHand = false;
    ClearHintMarks();
    ShowWinningCards(false);
    GameState::DealNewHand();
    engine::Log::Info("PLIM: Hand Dealt: " + GameState::DealtHand.ToString());

    // A copy, because BeginDraw takes the list over while DealtHand is still needed for hints,
    // tips and the record.
    std::vector<CardRef> cards(GameState::DealtHand.begin(), GameState::DealtHand.end());
    DrawEngine->BeginDraw({0, 1, 2, 3, 4}, std::move(cards), RevealDelay());

    // BeginDraw merely stores the cards, and even an instant reveal waits for DrawEngine's Update.
    // The phase is therefore Draw by the time OnDrawFinished reads it.
    ReverseDealButtonState();
    TaggleBetButtons(false);
    UpdateChangingPlayerDataInUI();
}

void GamePlayController::OnDrawFinished() {
    // The phase has flipped by now: Draw means the five dealt cards were just revealed, Deal means
    // the replacements were.
    const bool deal = GameState::DealButtonState == DealButtonState::Deal;
    engine::Log::Info(std::string("PLIM: On Finish Draw Deal State: ") + (deal ? "Deal" : "Draw"));
    if (deal)
        WaitingForUserToDeal();
    else
        WaitingForUserToDraw();
}

// Beeps when the five dealt cards already pay as they stand, then opens the slots for the player's
// holds.
void GamePlayController::WaitingForUserToDraw() {
    engine::Log::Info("PLIM: Waiting for draw..");
    // The first card slot gets the selection in SetHandCardState, unless a popup holds it.
    if (IsPaying(GameState::DealtHand.GetHandRankAfterDraw())) SoundManager::GetSoundManager().PlayBeep();
    SetHandCardState(true);
}

float GamePlayController::RevealDelay() const {
    // Timed games deal at normal speed, so their boards stay comparable.
    if (IsTimedGame() || !GameState::Settings) return kRevealDelay;
    // Any setting other than Fast or Instant gives the normal pace.
    switch (GameState::Settings->GetDealSpeed()) {
        case UserSettings::DealSpeed::Fast: return kFastRevealDelay;
        case UserSettings::DealSpeed::Instant: return kInstantReveal;
        default: return kRevealDelay;
    }
}

void GamePlayController::StartTimedGame() {
    // Set before the request goes out, so an answer that comes back at once still finds the game
    // waiting and is not dropped as late.
    mTimedStarting = true;
    mTimedAskedAt = engine::Clock::Steady();
    if (!GameState::mVaultryEngine) {
        TimedGameUnranked("the game server cannot be reached");
        return;
    }
    // The answer may come after the screen has gone. The callback holds a weak copy and touches
    // this object while the screen's own pointer lives, which OnDestroy ends.
    std::weak_ptr<bool> alive = mAlive;
    GameState::mVaultryEngine->StartTimedGame(
        GameResult::StatisticOfMode(GameState::GameMode),
        [this, alive](const std::optional<engine::TimedGameStart>& start, const engine::BackendError& error) {
            if (!alive.expired()) OnTimedGameStart(start, error);
        });
}

void GamePlayController::OnTimedGameStart(const std::optional<engine::TimedGameStart>& start,
                                          const engine::BackendError& error) {
    if (!mTimedStarting) return;  // too late: the game went on unranked
    if (!start) {
        using server::ErrorCode;
        // A backend without checked games takes the score as a plain post.
        mPostTimedScore = error.Code == ErrorCode::InvalidRequest || error.Code == ErrorCode::NotConfigured;
        // The game goes on from the local seed with an empty game id, so WaitingForUserToDeal
        // attaches no record and tells the result screen to post the score.
        if (mPostTimedScore) {
            mTimedStarting = false;
            return;
        }
        TimedGameUnranked("the game server could not be reached when this game started");
        return;
    }
    mTimedStarting = false;
    mTimedGameId = start->GameId;
    // Replaces the local seed before the first hand: DealNewHand deals nothing while
    // mTimedStarting is set, and an answer after that flag is cleared has already been turned away
    // above.
    mTimedSeed = start->Seed;
    // The board's length is the backend's: a record of another length would be refused.
    mTimedSeconds = start->Seconds;
    // The game's time runs from the backend's start, which came after the screen's.
    mGameStart = engine::Clock::Steady();
    mElapedTime = std::chrono::milliseconds{0};
    engine::Log::Info("PLIM: Timed game started at the server: " + mTimedGameId);
}

void GamePlayController::TimedGameUnranked(const std::string& reason) {
    // Clearing this flag does two things: deals are allowed again, and OnTimedGameStart ignores an
    // answer that still arrives.
    mTimedStarting = false;
    mUnrankedReason = reason;
    engine::Log::Warning("PLIM: This timed game will not be ranked: " + reason);
    // Said at once and beside the mode for the whole game, without a popup in the way.
    mGameTypeText->SetText(GameState::GameMode + " (not ranked)");
    // The note uses the result frame, so it is shown before the first hand and not over a hand in
    // play or its result.
    if (GameState::GameHandPlayed == 0 && GameState::DealButtonState == DealButtonState::Deal)
        mHandResultFrame->ShowNote(kNeedsServerText);
}

bool GamePlayController::IsTimedGame() const {
    return GameState::GameMode == Consts::GameMode::ThreeMinutes || GameState::GameMode == Consts::GameMode::TenMinutes;
}

bool GamePlayController::TimedGameIsOver() const {
    const double seconds = std::chrono::duration<double>(mElapedTime).count();
    if (!IsTimedGame()) return false;
    // The server's length goes first. Without one the local lengths apply: 3.0 minutes make 180 s,
    // and the game is over past that, not at exactly 180. The time is the one Update last stored.
    if (mTimedSeconds > 0) return seconds > mTimedSeconds;
    if (GameState::GameMode == Consts::GameMode::ThreeMinutes)
        return seconds > DebugSettings::ThreeMinutesGameDuration * 60.0;
    if (GameState::GameMode == Consts::GameMode::TenMinutes) return seconds > 600.0;
    return false;
}

void GamePlayController::WaitingForUserToDeal() {
    if (AndroidTvChecker::IsAndroidOrFireTv()) mDealButton->Select();
    const HandRank rank = GameState::HandRankAfterDraw;
    // The branches exclude each other, so a finished hand opens at most one popup: the share offer
    // goes before the timed result, and that before the rating banner.
    if (DebugSettings::IsPostToFacebookEnabled &&
        static_cast<int>(rank) <= static_cast<int>(DebugSettings::MinRankForFacebookPost)) {
        mDoubleYourWinsByPost->Show();
        AnalyticsEngine::PostToFacebookSuggested();
        ++mNumberOfShareSuggestions;
        // True at the 5th, 11th and 17th offer, as 5, 11 and 17 all leave 5 when divided by 6. The
        // flag then waits for a practice hand without an offer.
        if (mNumberOfShareSuggestions % 6 == 5) mShowRateUsNextTime = true;
    } else if (TimedGameIsOver() && !mGameResult->IsVisible()) {
        // Emptied first, so a game without a server id carries no record; with an id it gets a
        // copy of the holds gathered so far.
        mGameResult->mRecord.reset();
        if (!mTimedGameId.empty()) mGameResult->mRecord = engine::TimedGameRecord{mTimedGameId, mTimedRecord};
        mGameResult->mUnrankedReason = mUnrankedReason;
        mGameResult->mPostScore = mPostTimedScore;
        mGameResult->Show();
    } else if (!GameState::Settings->GetDontShowRateUsBannerAgain() && mShowRateUsNextTime &&
               GameState::GameMode == Consts::GameMode::Practice) {
        mRateUs->Show();
        mShowRateUsNextTime = false;
    }

    mHandResultFrame->Show();
    ShowWinningCards(true);
    if (IsPaying(rank)) SoundManager::GetSoundManager().PlayCoinsDrop1();
    AnalyticsEngine::LogHandPlayed();
    // Comes after the popups above and turns the table's other buttons back on, among them the bet
    // buttons that DealNewHand switched off.
    SetHandCardState(false);
    // The win was credited at the draw, but the credit text changes here, so the number does not
    // give the result away during the reveal.
    UpdateChangingPlayerDataInUI();
}

void GamePlayController::OnDrawClicked() {
    // Read again from the slots, so the hold is current even when no card was touched and
    // OnCardClicked did not run for this hand.
    GameState::HeldHand = GetHeldHand();
    GameState::HeldHandRank = GameState::HeldHand.GetHandRankBeforeDraw();
    // The first press may stop at a tip and leave the hand open for another hold. A press while
    // the tip is showing draws with whatever is held then.
    if (mTrainerTipFrame->IsVisible()) {
        engine::Log::Info("PLIM: Tip is already shown. Drawing.");
    } else {
        engine::Log::Info("PLIM: About to check if tip need to be shown");
        // With the "Trainer tips" switch off practice shows no tip; the hand is
        // still judged (and recorded for the coach at the draw).
        const bool tips = !GameState::Settings || GameState::Settings->GetShowTip();
        // A timed game's score counts mistakes too: the same decision as the
        // tip's, made silently, with no tip and no pause.
        if ((IsTimedGame() || !tips) && GameState::DealtHand.IsWeakHold(TrainerTip::MaskOf(GameState::HeldHand)))
            ++GameState::GameErrorCount;
        // AskTip stands last because asking also shows the tip; the tests before it keep it from
        // appearing in timed games or with tips switched off.
        if (GameState::GameMode == Consts::GameMode::Practice && tips && AskTip()) {
            mTipShownThisHand = true;
            engine::Log::Info("PLIM: Checked if to show tip. result: Yes. Showing tip.");
            SelectDealDrawButton();
            return;
        }
        engine::Log::Info("PLIM: Checked if to show tip. result: No. about to draw.");
    }
    Draw();
}

bool GamePlayController::AskTip() {
    // The "Coach" switch on exact: the tip shows whenever the hold is worth less
    // than a best hold. Before the tables are built the list decides.
    const coach::Coach* exact = coach::CoachState::Tables();
    // Exact judging needs the switch, the built tables and a hand that can be coded. If one of
    // them is missing, the tip's own Show decides, as it also does without settings.
    const auto dealt = analysis::CardCode::FromHand(GameState::DealtHand);
    if (GameState::Settings && GameState::Settings->GetCoachExact() && exact != nullptr && dealt)
        return mTrainerTipFrame->ShowByExactValue(
            !exact->Judge(*dealt, TrainerTip::MaskOf(GameState::HeldHand)).IsBest());
    return mTrainerTipFrame->Show();
}

// Reads the final rank and the win from GameState, so it belongs after AfterDraw and before the
// next deal replaces the hand.
void GamePlayController::RecordHand() {
    const auto dealt = analysis::CardCode::FromHand(GameState::DealtHand);
    const auto final = analysis::CardCode::FromHand(GameState::FinalHand);
    // A hand that cannot be turned into card codes is left out of the record altogether.
    if (!dealt || !final) return;
    coach::HandRecord r;
    r.time = Encodings::FormatSortable(engine::Clock::Now());
    r.mode = GameState::GameMode;
    // An empty source counts as an ordinary shuffle, so the record has a source either way.
    r.deal = mDealSource.empty() ? std::string(coach::DealSource::Shuffle) : mDealSource;
    r.bet = mBetAtDeal;
    r.dealt = *dealt;
    r.hold = TrainerTip::MaskOf(GameState::HeldHand);
    r.final = *final;
    r.finalRank = GameState::HandRankAfterDraw;
    r.win = GameState::HandWon;
    r.tipShown = mTipShownThisHand;
    r.hinted = mHintedThisHand;
    r.pay = GameState::PayTable;
    HandLedger::Settle(std::move(r));
    RefreshCoachPanel();
}

void GamePlayController::Draw() {
    mTrainerTipFrame->Hide();
    ClearHintMarks();
    // One entry a draw, in order, so entry 0 belongs to the hand dealt with index 0. It holds the
    // hold mask and the milliseconds since the game's start.
    if (IsTimedGame())
        mTimedRecord.push_back(
            {TrainerTip::MaskOf(GameState::HeldHand), (engine::Clock::Steady() - mGameStart).count()});
    ++GameState::GameHandPlayed;
    GameState::Settings->SetLifeTimeHandPlayed();

    std::vector<int> positions;
    std::vector<CardRef> cards;
    // Goes from left to right and keeps held cards in their place, so FinalHand's order is the
    // slot order. With slots 0 and 2 held, cards are pulled for 1, 3 and 4, in that order, and
    // those positions are revealed.
    for (int i = 0; i < 5; ++i) {
        HandCard* slot = SlotCard(i);
        if (slot != nullptr && slot->IsCardHeld()) {
            GameState::FinalHand.Add(slot->Card());
            continue;
        }
        Hand pulled = GameState::Deck.PullXTopCards(1, true);
        const CardRef card = pulled.At(0);
        GameState::FinalHand.Add(card);
        // The new card is known already, but its slot shows a back until the reveal reaches it.
        SetCardToBack(i);
        positions.push_back(i);
        cards.push_back(card);
    }
    // The hand is decided here, so its win is credited now, in the same write as
    // its count, and the coach's record of it is written too: a kill or a quit
    // during the reveal cannot lose either. The reveal and the deal wait only show it.
    GameState::AfterDraw();
    RecordHand();
    // Flipped before the reveal begins, so its end is taken as the wait for the next deal.
    // UpdateHintButton comes after it because it reads the phase.
    ReverseDealButtonState();
    UpdateHintButton();
    // With all five cards held both lists are empty; DrawEngine still raises OnDrawFinished, and
    // the round ends the same way.
    DrawEngine->BeginDraw(std::move(positions), std::move(cards), RevealDelay());
}

void GamePlayController::OnCardClicked() {
    // Built anew from the slots rather than changed by one card, so the held cards stay in slot
    // order. The tip is told afterwards, when the new hold is complete.
    GameState::HeldHand.Clear();
    for (int i = 0; i < 5; ++i) {
        HandCard* slot = SlotCard(i);
        if (slot != nullptr && slot->IsCardHeld()) GameState::HeldHand.Add(slot->Card());
    }
    GameState::HeldHandRank = GameState::HeldHand.GetHandRankBeforeDraw();
    mTrainerTipFrame->FollowHold();
}

Hand GamePlayController::GetHeldHand() const {
    Hand held;
    for (int i = 0; i < 5; ++i) {
        HandCard* slot = SlotCard(i);
        if (slot != nullptr && slot->IsCardHeld()) held.Add(slot->Card());
    }
    return held;
}

void GamePlayController::ReplaceCard(int cardIndex, const CardRef& newCard) {
    // Also ignores an empty card reference, as the card's order is read just below.
    if (cardIndex < 0 || cardIndex > 4 || !newCard) return;
    engine::Button* slot = mHandCardsButtons[static_cast<std::size_t>(cardIndex)];
    // A card's order is its index in the pictures. The test below lets face indices through and
    // keeps a card from being shown with the back's picture.
    const int order = newCard->CardOrder();
    if (auto* image = slot->GetComponent<engine::Image>(); image != nullptr && order >= 0 && order < CARD_BACK_INDEX)
        image->overrideSprite = mAllCardsImages[static_cast<std::size_t>(order)];
    if (HandCard* card = slot->GetComponent<HandCard>()) card->SetCard(newCard);
}

// Changes the picture alone: the slot's HandCard keeps its old card until ReplaceCard sets a new
// one.
void GamePlayController::SetCardToBack(int cardIndex) {
    if (cardIndex < 0 || cardIndex > 4) return;
    if (auto* image = mHandCardsButtons[static_cast<std::size_t>(cardIndex)]->GetComponent<engine::Image>())
        image->overrideSprite = mAllCardsImages[CARD_BACK_INDEX];
}

// With true the slots are open for holds and the rest of the table is off; with false it is the
// other way round. The deal button stays usable in both cases.
void GamePlayController::SetHandCardState(bool state) {
    engine::Scene* scene = gameObject().GetScene();
    if (scene != nullptr) {
        // A showing popup covers the table, so its buttons are the only way on:
        // they stay usable while the rest of the table is switched off.
        for (auto* button : scene->FindObjectsOfType<engine::Button>(false))
            if (!state || Popup::Holding(button->gameObject()) == nullptr) button->SetInteractable(!state);
    }
    // Must follow the loop over the scene's buttons, which also meets the slots and gives them the
    // opposite state.
    for (auto* slot : mHandCardsButtons)
        if (slot != nullptr) slot->SetInteractable(state);
    // The loop above switched this off when the slots were opened, yet it is the button that
    // draws. The hint button is set again after the loop for the same reason.
    mDealButton->SetInteractable(true);
    UpdateHintButton();
    if (state && AndroidTvChecker::IsAndroidOrFireTv()) {
        // The selection stays on a popup over the table until it closes.
        Popup* popup = scene != nullptr ? Popup::Topmost(*scene) : nullptr;
        // The popup's first control is selected when the selection lies elsewhere, so a player
        // already moving about in the popup keeps their place.
        if (popup == nullptr)
            SelectHandFocus();
        else if (!HoldsSelection(*popup))
            if (engine::Selectable* first = popup->FirstControl()) first->Select();
    }
}

// False without an event system or a selected object, so the caller then selects a control itself.
bool GamePlayController::HoldsSelection(const Popup& popup) {
    auto* events = engine::EventSystem::Current();
    engine::GameObject* selected = events != nullptr ? events->CurrentSelectedGameObject() : nullptr;
    return selected != nullptr && Popup::Holding(*selected) == &popup;
}

void GamePlayController::SelectHandFocus() {
    engine::Button* slot = mHandCardsButtons[0];
    // Slot 0 is the place to start while cards can be held. During a reveal or between hands the
    // slots are off, so the deal button takes the selection.
    if (GameState::DealButtonState == DealButtonState::Draw && slot != nullptr && slot->Interactable())
        slot->Select();
    else
        mDealButton->Select();
}

void GamePlayController::KeepSelectionOnTheTable() {
    // A popup that closed leaves the selection on its hidden button, from which
    // no move leads anywhere.
    auto* events = engine::EventSystem::Current();
    if (events == nullptr || !AndroidTvChecker::IsAndroidOrFireTv()) return;
    engine::GameObject* selected = events->CurrentSelectedGameObject();
    // Runs each frame but acts when nothing is selected or the selected object is hidden, so it
    // does not work against the player's own moves.
    if (selected == nullptr || !selected->ActiveInHierarchy()) SelectHandFocus();
}

void GamePlayController::TaggleBetButtons(bool state) {
    mBetMoreButton->SetInteractable(state);
    mBetMinusButton->SetInteractable(state);
}

void GamePlayController::SetDealButtonState(bool state) { mDealButton->SetInteractable(state); }
void GamePlayController::DeactivateDealButton() { SetDealButtonState(false); }
void GamePlayController::ActivateDealButton() { SetDealButtonState(true); }

void GamePlayController::SelectDealDrawButton() {
    if (AndroidTvChecker::IsAndroidOrFireTv()) mDealButton->Select();
}

void GamePlayController::ReverseDealButtonState() {
    // This is a flip, not a set: it must run exactly once for a deal and once for a draw. The
    // caption names what the next press will do.
    const bool toDraw = GameState::DealButtonState == DealButtonState::Deal;
    GameState::DealButtonState = toDraw ? DealButtonState::Draw : DealButtonState::Deal;
    if (engine::Text* label = mDealButton->Label()) label->SetText(toDraw ? "DRAW" : "DEAL");
}

// Needs the settings to exist. Called after a change of bet or credit, so both texts and the
// board's highlight follow the stored values.
void GamePlayController::UpdateChangingPlayerDataInUI() {
    mCreditText->SetText(Encodings::FormatGeneral(GameState::Settings->GetCredit()));
    mBetText->SetText(Encodings::FormatGeneral(GameState::Settings->GetBet()));
    mBetBoard->SetHighlight();
}

void GamePlayController::ChangeBetMore() {
    const double bet = GameState::Settings->GetBet();
    const auto it = std::find(Bets.begin(), Bets.end(), bet);
    // Past the last rung the bet goes round to the first. The bet is found by exact equality, and
    // one that is not on the ladder stays as it is.
    if (it != Bets.end()) GameState::Settings->SetBet(std::next(it) == Bets.end() ? Bets.front() : *std::next(it));
    UpdateChangingPlayerDataInUI();
    // The board's window can move with the bet, so its columns are drawn again and not just the
    // highlight.
    mBetBoard->DrawBetBoard();
}

void GamePlayController::ChangeBetLess() {
    const double bet = GameState::Settings->GetBet();
    // Searching from the back makes the next entry the rung below; below the lowest, the bet goes
    // round to the highest.
    const auto it = std::find(Bets.rbegin(), Bets.rend(), bet);
    if (it != Bets.rend()) GameState::Settings->SetBet(std::next(it) == Bets.rend() ? Bets.back() : *std::next(it));
    UpdateChangingPlayerDataInUI();
    mBetBoard->DrawBetBoard();
}

void GamePlayController::ShareToFacebook() {
    engine::Log::Info("Facebook - share clicked!");
    AnalyticsEngine::PostToFacebookStarted(Hand::GetRankNameText(GameState::HandRankAfterDraw));
    // The answer may come after the screen has gone.
    std::weak_ptr<bool> alive = mAlive;
    engine::Services::Facebook().ShareLink(BuildSettings::AppStorePageUrl, "", "", "",
                                           [this, alive](const engine::FacebookShareResult& result) {
                                               if (!alive.expired()) OnShareComplited(result);
                                           });
}

void GamePlayController::OnShareComplited(const engine::FacebookShareResult& result) {
    // A cancelled share counts as a failed one: it gives the same alert and no bonus.
    if (result.Cancelled || !result.Error.empty()) {
        mThankYouForSharing->Show("Error while sharing",
                                  "There was a problem sharing to facebook. please try again next time!", mDealButton);
        AnalyticsEngine::PostToFacebookFailed();
        return;
    }
    // Added to the win already credited at the draw: a win of 40 brings 120 more, which keeps the
    // offer's promise of at least 80.
    const double bonus = GameState::HandWon * 3;
    GameState::Settings->AddWinningToCredit(bonus);
    // The alert keeps the title of its last showing; after a failed share that
    // would put the error's title over a success, so the laid-out title returns.
    mThankYouForSharing->Show(mShareAlertTitle,
                              TextFormat::Fill("You have tripled your wins by sharing us in Facebook.\nYou have won an "
                                               "extra {0} coins!",
                                               {Encodings::FormatGeneral(bonus)}),
                              mDealButton);
    AnalyticsEngine::PostToFacebookSuccess();
}

void GamePlayController::DisableAllGameButtons() {
    // Builds the step sequence without starting it, as the table always has: the
    // buttons stay as they are. No layout binds it.
}

void GamePlayController::DisableAllGameButtonsPreform() {
    SetHandCardState(false);
    Invoke([this] { mDealButton->SetInteractable(false); }, 1.0f);
}
