/*
 * Builds the world a table test runs in and drives it into chosen states. SetUp swaps storage,
 * clock and services for in-memory or fake ones and creates the application last, and TearDown
 * undoes this from the application outwards. A test then calls StartTable, usually DealChosen and
 * Hold, clicks the deal button and runs FinishReveal. The helpers work through process-wide state
 * such as GameState, the services and the storage, so the order of these calls matters.
 */
#include "TableFixture.h"

#include "tests/support/GameStatics.h"

#include "backend/VaultryEngine.h"
#include "cardlogic/MyExtentions.h"
#include "coach/CoachState.h"
#include "platform/AudioSource.h"
#include "platform/BackendClient.h"
#include "platform/Clock.h"
#include "platform/LocalStorage.h"
#include "platform/MainThread.h"
#include "platform/SceneManager.h"
#include "platform/Services.h"
#include "player/AndroidTvChecker.h"
#include "player/Consts.h"
#include "player/GameState.h"
#include "player/MyRemoteConfig.h"
#include "player/StartUp.h"
#include "player/UserSettings.h"
#include "store/Purchaser.h"
#include "store/StoreLayout.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"
#include "table/GamePlayLayout.h"
#include "table/HandCard.h"
#include "server/TimedGame.h"
#include "table/HandLedger.h"

namespace tabletest {

void TableFixture::SetUp() {
    engine::Services::Reset();
    engine::MainThread::Reset();
    engine::SceneManager::ClearRegistry();
    engine::LocalStorage::Install(std::make_shared<engine::MemoryStorage>());
    engine::Clock::Set(engine::MakeLocalTime(2026, 6, 1, 12, 0, 0));
    ResetGameStatics();
    // The coach is the table's: its history starts empty in memory each test.
    coach::CoachState::ResetForTests();
    HandLedger::ResetForTests();
    // A fixed seed makes the shuffles repeatable from test to test; a test may seed again for its
    // own sequence.
    MyExtentions::ThreadSafeRandom::Seed(12345);

    facebook = std::make_shared<engine::FakeFacebookClient>();
    engine::Services::SetFacebook(facebook);
    engine::Services::SetBackend(std::make_shared<engine::OfflineBackendClient>());
    store = std::make_shared<engine::FakePurchasingModule>();
    store->SetDefaultOutcome(engine::FakePurchasingModule::Outcome::FakeStore);
    engine::Services::SetPurchasing(store);

    engine::SceneManager::Register(Consts::Scenes::GamePlay, BuildGamePlayLayout);
    engine::SceneManager::Register(Consts::Scenes::Store, BuildStoreLayout);
    engine::SceneManager::Register("MainMenu", [](engine::GameObject&) {});
    log = std::make_unique<engine::LogCapture>();
    app = std::make_unique<engine::Application>();
}

void TableFixture::TearDown() {
    // The application goes first, while the log capture and the services it was created with still
    // exist.
    app.reset();
    log.reset();
    engine::Services::Reset();
    engine::MainThread::Reset();
    engine::Clock::UseRealClock();
}

void TableFixture::StartTable(const std::string& mode, double credit, double bet) {
    auto& storage = engine::LocalStorage::Current();
    // Credit and bet go into storage before the scene starts, as floats: 1.25 is kept exactly, 0.1
    // would be rounded.
    storage.SetFloat("Credit", static_cast<float>(credit));
    storage.SetFloat("Bet", static_cast<float>(bet));
    GameState::GameMode = mode;
    GameState::DealButtonState = DealButtonState::Deal;
    ASSERT_TRUE(app->StartScene("GamePlay"));
    Frames(2);
}

std::shared_ptr<engine::FakeBackendClient> TableFixture::StartTimedGameAtTheBackend() {
    auto backend = std::make_shared<engine::FakeBackendClient>();
    backend->ReplayTimed = ServerReplay;
    engine::Services::SetBackend(backend);
    // This first start only brings the login about; the game that counts is the second start, made
    // once IsLoggedIn holds.
    StartTable("3 Minutes", 1000, 1.25);
    Frames(3);  // the login answers
    EXPECT_TRUE(VaultryEngine::IsLoggedIn());
    StartTable("3 Minutes", 1000, 1.25);  // logged in: the game starts at the backend
    Frames(2);
    return backend;
}

void TableFixture::FinishReveal() {
    // Gives up quietly after 200 frames, about 3.3 seconds of game time, so a reveal that never
    // ends cannot hang the test.
    for (int i = 0; i < 200 && Table().DrawEngine->IsDrawing(); ++i) app->RunFrame(1.0 / 60);
}

GamePlayController& TableFixture::Table() const {
    // Looked up on each call because StartScene changes the active scene; call it only while the
    // table is that scene.
    return *app->ActiveScene()->Root().GetComponent<GamePlayController>();
}

double TableFixture::Credit() const { return GameState::Settings->GetCredit(); }

void TableFixture::DealChosen(const std::vector<CardRef>& cards) {
    GamePlayController& t = Table();
    GameState::Deck.Initilize();
    GameState::Deck.Shuffle();
    // Keep the chosen cards out of the deck the draw pulls from.
    auto& inDeck = GameState::Deck.InDeck();
    // Matches by CardOrder, so with five different cards the draw cannot deal a second copy of one
    // already on the table.
    std::erase_if(inDeck, [&](const CardRef& c) {
        for (const auto& k : cards)
            if (k->CardOrder() == c->CardOrder()) return true;
        return false;
    });
    GameState::DealtHand = Hand(cards);
    GameState::HeldHand.Clear();
    GameState::FinalHand.Clear();
    for (int i = 0; i < 5; ++i) {
        t.ReplaceCard(i, cards[static_cast<std::size_t>(i)]);
        t.mHandCardsButtons[static_cast<std::size_t>(i)]->GetComponent<HandCard>()->SetIsCardHeld(false);
    }
    GameState::DealButtonState = DealButtonState::Draw;
    t.OnDrawFinished();  // the deal's reveal is over: the draw wait
}

void TableFixture::Hold(std::initializer_list<int> slots) {
    // Real clicks, one frame each, that add to what is held: Hold({0}) and later Hold({1}) leave
    // both slots held.
    for (int s : slots) ASSERT_TRUE(Click("HandCardsButtons" + std::to_string(s)));
}

engine::TimedGameResult ServerReplay(std::uint32_t seed, const std::vector<engine::TimedGameHand>& hands) {
    const server::TimedReplay r = server::ReplayTimedGame(seed, hands);
    // The replay's score fills both of the last two fields.
    return {r.Hands, r.Mistakes, r.Score, r.Score};
}

CardRef C(const std::string& text) {
    // The last character is the suit and the rest the rank, so "10H" gives 10 and 3. Ten must be
    // written "10": "TH" makes std::stoi throw.
    const char suit = text.back();
    const std::string rank = text.substr(0, text.size() - 1);
    int num = 0;
    if (rank == "A")
        num = 14;
    else if (rank == "K")
        num = 13;
    else if (rank == "Q")
        num = 12;
    else if (rank == "J")
        num = 11;
    else
        num = std::stoi(rank);
    // Suit letters must be capitals, as anything but C, D or H counts as 4, the spades.
    const int color = suit == 'C' ? 1 : suit == 'D' ? 2 : suit == 'H' ? 3 : 4;
    return MakeCard(num, color);
}

std::vector<CardRef> Cards(std::initializer_list<const char*> texts) {
    std::vector<CardRef> out;
    // Keeps the order given, which DealChosen uses as the slot order.
    for (const char* t : texts) out.push_back(C(t));
    return out;
}

}  // namespace tabletest
