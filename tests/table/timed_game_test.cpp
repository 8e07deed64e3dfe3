// Timed games: the score counts every weak hold, silently, and the game's time
// runs on the steady clock whatever the wall clock does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "backend/VaultryEngine.h"
#include "platform/Clock.h"
#include "platform/Time.h"
#include "platform/Services.h"
#include "platform/fakes/FakeBackendClient.h"
#include "player/GameState.h"
#include "table/GamePlayController.h"

using namespace tabletest;

namespace {

class TimedGame : public TableFixture {
protected:
    void PlayChosen(const std::vector<CardRef>& cards, const std::vector<int>& holds) {
        DealChosen(cards);
        for (int s : holds) ASSERT_TRUE(Click("HandCardsButtons" + std::to_string(s)));
        ASSERT_TRUE(Click("DealButton"));
        EXPECT_FALSE(IsShown("TrainerTipFrame"));
        FinishReveal();
        Frames(1);
    }
};

struct KnownHold {
    std::vector<const char*> dealt;
    std::vector<int> holds;  // a list kept in a table must own its numbers
    bool weak;
};

TEST_F(TimedGame, ScoreIsHandsLessWeakHoldsOnTheTablePopupAndBoard) {
    auto backend = std::make_shared<engine::FakeBackendClient>();
    engine::Services::SetBackend(backend);
    StartTable("3 Minutes", 1000, 1.25);
    Frames(3);  // the login answers
    ASSERT_TRUE(VaultryEngine::IsLoggedIn());

    const std::vector<KnownHold> hands = {
        {{"JS", "JH", "4C", "7D", "9S"}, {0, 1}, false},         // the high pair
        {{"JS", "JH", "4C", "7D", "9S"}, {}, true},              // the pair thrown away
        {{"JS", "JH", "4C", "7D", "9S"}, {0, 1, 2}, true},       // a kicker kept
        {{"10S", "JS", "QS", "KS", "2D"}, {0, 1, 2, 3}, false},   // four to the royal
        {{"10S", "JS", "QS", "KS", "2D"}, {0, 1, 2, 3, 4}, true}, // all five of nothing
        {{"2C", "7D", "9H", "3S", "5C"}, {}, false},             // nothing worth keeping: draw five
        {{"2C", "7D", "9H", "3S", "5C"}, {3}, true},             // one low card kept
        {{"KS", "KH", "7C", "7D", "2S"}, {0, 1, 2, 3}, false},   // two pairs
    };
    int weak = 0;
    for (const KnownHold& h : hands) {
        std::vector<CardRef> cards;
        for (const char* c : h.dealt) cards.push_back(C(c));
        PlayChosen(cards, h.holds);
        weak += h.weak ? 1 : 0;
        ASSERT_EQ(GameState::GameErrorCount, weak) << "after " << h.dealt[0] << h.dealt[1] << h.dealt[2];
        ASSERT_FALSE(IsShown("GameResult"));
    }
    Frames(180 * 4, 0.25);  // past the three minutes
    PlayChosen(Cards({"QS", "QH", "4C", "7D", "9S"}), {0, 1});
    ASSERT_TRUE(IsShown("GameResult"));
    const int played = static_cast<int>(hands.size()) + 1;
    const int score = played - weak;
    EXPECT_EQ(GameState::GameHandPlayed, played);
    EXPECT_EQ(TextOf("HandPlayed"), std::to_string(played));
    EXPECT_EQ(TextOf("Score"), std::to_string(score));
    Frames(3);
    EXPECT_EQ(backend->Statistics["Top 3 minutes"], score);
    EXPECT_EQ(TextOf("TopScore"), std::to_string(score));
}

TEST_F(TimedGame, PracticeStillCountsOnlyTheTipsShown) {
    StartTable("Practice", 1000, 1.25);
    DealChosen(Cards({"JS", "JH", "4C", "7D", "9S"}));
    ASSERT_TRUE(Click("DealButton"));  // the pair thrown away: the tip stops the draw
    EXPECT_TRUE(IsShown("TrainerTipFrame"));
    EXPECT_EQ(GameState::GameErrorCount, 1);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_EQ(GameState::GameErrorCount, 1);
}

class ClockShift : public TimedGame, public ::testing::WithParamInterface<int> {};

// The wall clock moved by an hour in the middle of the game: it still ends at
// the first hand settled after 180 s of play, and the clock shows no negative time.
TEST_P(ClockShift, TheGameStillLasts180SecondsOfPlay) {
    StartTable("3 Minutes", 10000, 1.25);
    double played = 0;
    double lastSettledBeforeEnd = 0;
    bool shifted = false;
    for (int hand = 0; hand < 100 && !IsShown("GameResult"); ++hand) {
        const double before = engine::Time::GameTime();
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        Frames(1);
        played += engine::Time::GameTime() - before;
        const std::string shown = TextOf("TimeText");
        EXPECT_EQ(shown.find('-'), std::string::npos) << shown;
        if (IsShown("GameResult")) break;
        lastSettledBeforeEnd = std::chrono::duration<double>(Table().mElapedTime).count();
        if (!shifted && lastSettledBeforeEnd > 60) {
            engine::Clock::Set(engine::Clock::Now() + std::chrono::hours(GetParam()));
            shifted = true;
        }
        const double gap = engine::Time::GameTime();
        Frames(40, 0.25);  // ten seconds between hands
        played += engine::Time::GameTime() - gap;
    }
    ASSERT_TRUE(shifted);
    ASSERT_TRUE(IsShown("GameResult"));
    EXPECT_LE(lastSettledBeforeEnd, 180.0);
    const double elapsed = std::chrono::duration<double>(Table().mElapedTime).count();
    EXPECT_GT(elapsed, 180.0);
    EXPECT_LT(elapsed, 195.0);
    EXPECT_GT(played, 180.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockShift, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? std::string("set_back_an_hour") : std::string("set_forward_an_hour");
                         });

}  // namespace
