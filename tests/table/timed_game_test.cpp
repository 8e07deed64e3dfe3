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
#include "platform/script/ScriptedCalls.h"
#include "player/GameState.h"
#include "player/TimedRecords.h"
#include "table/DoubleWinByPost.h"
#include "table/GameResult.h"
#include "table/GamePlayController.h"

using namespace tabletest;

namespace {

class TimedGame : public TableFixture {
protected:
    void PlayChosen(const std::vector<CardRef>& cards, std::initializer_list<int> holds) {
        DealChosen(cards);
        Hold(holds);
        ASSERT_TRUE(Click("DealButton"));
        EXPECT_FALSE(IsShown("TrainerTipFrame"));
        FinishReveal();
        Frames(1);
    }
};

// Holds whose verdict is known without the replay: the advisor's best hold is
// right; holding nothing is a mistake unless the best is to draw five.
enum class Policy { Best, Nothing };

// The expected number of weak holds is tallied here from a repeating list of eight policies, then
// compared with the table after each hand and with the popup and the board at the end.
TEST_F(TimedGame, ScoreIsHandsLessWeakHoldsOnTheTablePopupAndBoard) {
    auto backend = StartTimedGameAtTheBackend();
    ASSERT_FALSE(Table().mTimedGameId.empty());

    const std::vector<Policy> policies = {Policy::Best,    Policy::Nothing, Policy::Nothing, Policy::Best,
                                          Policy::Nothing, Policy::Best,    Policy::Nothing, Policy::Nothing};
    int weak = 0;
    int played = 0;
    for (int round = 0; !IsShown("GameResult"); ++round) {
        // Only the result popup ends the loop, so this bound turns a game that never ends into a
        // failure instead of a hang.
        ASSERT_LT(round, 40);
        // 720 frames of 0.25 s are 180 s by themselves, so whatever the first twelve hands took,
        // the limit is passed before this deal.
        if (round == 12) Frames(180 * 4, 0.25);  // past the three minutes: the next hand ends the game
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        const auto best = GameState::DealtHand.GetBestHandsToHeld().front();
        const Policy policy = policies[static_cast<std::size_t>(round) % policies.size()];
        if (policy == Policy::Best) {
            for (int p = 0; p < 5; ++p) {
                // Buttons go by position and the best hold by card, so the two are matched here: a
                // pair lying at positions 1 and 3 clicks buttons 1 and 3. An empty hold clicks
                // nothing.
                for (const auto& c : best.second) {
                    if (c == GameState::DealtHand.At(p)) {
                        ASSERT_TRUE(Click("HandCardsButtons" + std::to_string(p)));
                    }
                }
            }
        } else if (best.first != HandRank::Garbage) {
            ++weak;
        }
        ASSERT_TRUE(Click("DealButton"));
        EXPECT_FALSE(IsShown("TrainerTipFrame"));
        FinishReveal();
        Frames(1);
        ++played;
        ASSERT_EQ(GameState::GameErrorCount, weak) << "after hand " << played;
        if (IsShown("DoubleYourWinsByPost")) Table().mDoubleYourWinsByPost->Hide();
    }
    // With no weak hold the score would equal the hands played and the subtraction would go
    // untested.
    ASSERT_GT(weak, 0);
    // Nothing comes up five times in eight rounds, so thirteen rounds hold at most 8 weak hands
    // and score at least 5.
    const int score = played - weak;
    EXPECT_EQ(GameState::GameHandPlayed, played);
    EXPECT_EQ(TextOf("HandPlayed"), std::to_string(played));
    EXPECT_EQ(TextOf("Score"), std::to_string(score));
    Frames(3);
    EXPECT_EQ(backend->Statistics["Top 3 minutes"], score);
    EXPECT_EQ(TextOf("Score"), std::to_string(score));
    EXPECT_EQ(TextOf("TopScore"), std::to_string(score));
    EXPECT_EQ(TextOf("RankLine"), "Your score is on the board");
    EXPECT_FALSE(log->Contains("differs from the table's"));
}

// Four stages follow one another: the server is lost before the last hand, retries fail, one gets
// through, and then nothing more may be sent.
TEST_F(TimedGame, AGameEndedOfflineIsKeptAndReachesTheBoardOnceWhenTheServerAnswersAgain) {
    auto backend = StartTimedGameAtTheBackend();
    ASSERT_FALSE(Table().mTimedGameId.empty());
    for (int hand = 0; hand < 4; ++hand) {
        // Before the fourth hand 180 s pass, and only then does sending the record start to fail,
        // so the game itself was opened with the server there.
        if (hand == 3) {
            Frames(180 * 4, 0.25);
            // The server goes away before the game's end.
            backend->Script().SetOutcome("timed_record", engine::ScriptedOutcome::Fail, "The server cannot be reached");
        }
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        ASSERT_TRUE(Click("DealButton"));
        FinishReveal();
        Frames(1);
        if (IsShown("DoubleYourWinsByPost")) Table().mDoubleYourWinsByPost->Hide();
    }
    ASSERT_TRUE(IsShown("GameResult"));
    const int score = GameState::GameHandPlayed - GameState::GameErrorCount;
    Frames(3);
    EXPECT_EQ(TextOf("RankLine"), GameResult::kOfflineText);
    EXPECT_EQ(TimedRecords::All().size(), 1u);  // on disk
    EXPECT_FALSE(backend->Statistics.contains("Top 3 minutes"));

    // Failed retries must neither drop the record nor store it a second time, hence exactly one.
    Frames(60 * 12);  // still away: tried again, still kept
    EXPECT_EQ(TextOf("RankLine"), GameResult::kOfflineText);
    EXPECT_EQ(TimedRecords::All().size(), 1u);

    backend->Script().SetOutcome("timed_record", engine::ScriptedOutcome::Ok);
    Frames(60 * 6);
    EXPECT_EQ(TextOf("RankLine"), "Back online: your score " + std::to_string(score) + " was sent to the board");
    EXPECT_EQ(backend->Statistics["Top 3 minutes"], score);
    EXPECT_TRUE(TimedRecords::All().empty());
    Frames(60 * 12);
    int taken = 0;
    for (const auto& call : backend->Calls())
        if (call.Operation == "timed_record") ++taken;
    // The calls so far may include failed tries, so the test compares two counts taken 720 frames
    // apart rather than expecting a fixed number.
    const auto before = taken;
    Frames(60 * 12);
    taken = 0;
    for (const auto& call : backend->Calls())
        if (call.Operation == "timed_record") ++taken;
    EXPECT_EQ(taken, before);  // sent, so never again
}

// Without the server a timed game says at once that it needs one, and still plays;
// practice keeps its start prompt.
TEST_F(TimedGame, StartedWithoutTheServerItSaysTimedGamesNeedItAndPlaysUnranked) {
    // The failing login has to be scripted and installed before StartTable, because the table
    // already shows the missing server a few frames after its start.
    auto backend = std::make_shared<engine::FakeBackendClient>();
    backend->Script().SetOutcome("login", engine::ScriptedOutcome::Fail, "The server cannot be reached");
    engine::Services::SetBackend(backend);
    StartTable("3 Minutes", 1000, 1.25);
    Frames(3);
    ASSERT_FALSE(VaultryEngine::IsLoggedIn());
    EXPECT_EQ(TextOf("GameTypeText"), "3 Minutes (not ranked)");
    EXPECT_TRUE(IsShown("HandResultFrame"));
    EXPECT_EQ(TextOf("HandResultText"), GamePlayController::kNeedsServerText);
    ASSERT_TRUE(Click("DealButton"));
    EXPECT_FALSE(IsShown("HandResultFrame"));
    FinishReveal();
    ASSERT_TRUE(Click("DealButton"));
    FinishReveal();
    Frames(1);
    EXPECT_EQ(GameState::GameHandPlayed, 1);
    EXPECT_NE(TextOf("HandResultText"), GamePlayController::kNeedsServerText);

    StartTable("Practice", 1000, 1.25);
    Frames(2);
    EXPECT_EQ(TextOf("GameTypeText"), "Practice");
    EXPECT_EQ(TextOf("HandResultText"), "CLICK \"DEAL\" TO START");
}

TEST_F(TimedGame, PracticeStillCountsOnlyTheTipsShown) {
    StartTable("Practice", 1000, 1.25);
    // Nothing is held from a pair of jacks. The first press counts the mistake and shows the tip;
    // the second draws and must leave the count at 1.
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
    // A second measure of play, summed from engine time over each hand and each pause, so it
    // depends neither on the table's own elapsed time nor on the wall clock.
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
        // Moved once, after the first minute. Were the game timed by the wall clock, 61 s would
        // become 3661 s and end it at the next hand, or -3539 s and keep it running.
        if (!shifted && lastSettledBeforeEnd > 60) {
            engine::Clock::Set(engine::Clock::Now() + std::chrono::hours(GetParam()));
            shifted = true;
        }
        const double gap = engine::Time::GameTime();
        Frames(40, 0.25);  // ten seconds between hands
        played += engine::Time::GameTime() - gap;
    }
    // Without a shift the run would pass without having tested anything.
    ASSERT_TRUE(shifted);
    ASSERT_TRUE(IsShown("GameResult"));
    EXPECT_LE(lastSettledBeforeEnd, 180.0);
    const double elapsed = std::chrono::duration<double>(Table().mElapedTime).count();
    EXPECT_GT(elapsed, 180.0);
    // The hand before was settled by 180 s at the latest; after the ten-second pause this leaves 5
    // s for the last hand.
    EXPECT_LT(elapsed, 195.0);
    EXPECT_GT(played, 180.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ClockShift, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so -1 cannot be used as it is.
                             return info.param < 0 ? std::string("set_back_an_hour") : std::string("set_forward_an_hour");
                         });

}  // namespace
