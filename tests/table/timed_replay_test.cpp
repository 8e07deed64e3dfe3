// Timed games played through the table itself, headless, with random holds,
// then replayed from the seed and the record alone: the replay finds the same
// hands, final hands, mistakes and score, and the backend's timing check takes
// the table's own pace.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "cardlogic/MyExtentions.h"
#include "player/GameState.h"
#include "server/TimedGame.h"
#include "table/DrawEngine.h"
#include "table/GamePlayController.h"

using namespace tabletest;

namespace {

class TimedReplay : public TableFixture {};

TEST_F(TimedReplay, TenThousandRandomGamesReplayIdentically) {
    constexpr int kGames = 10000;
    MyExtentions::Random holds(20270103);
    long long handsInAll = 0;
    for (int game = 0; game < kGames; ++game) {
        MyExtentions::ThreadSafeRandom::Seed(static_cast<std::uint32_t>(game) * 2654435761u);
        StartTable(game % 2 == 0 ? "3 Minutes" : "10 Minutes", 100000, 1.25);
        const int hands = 1 + holds.Next(8);
        std::vector<HandRank> finals;
        std::vector<std::uint8_t> clicked;
        for (int h = 0; h < hands; ++h) {
            ASSERT_TRUE(Click("DealButton"));
            // Wide frames: one card a frame, so the games run fast and the pace is the slowest allowed.
            for (int i = 0; i < 50 && Table().DrawEngine->IsDrawing(); ++i) app->RunFrame(0.141);
            const auto mask = static_cast<std::uint8_t>(holds.Next(32));
            for (int p = 0; p < 5; ++p) {
                if (mask & (1u << p)) {
                    ASSERT_TRUE(Click("HandCardsButtons" + std::to_string(p)));
                }
            }
            clicked.push_back(mask);
            ASSERT_TRUE(Click("DealButton"));
            for (int i = 0; i < 50 && Table().DrawEngine->IsDrawing(); ++i) app->RunFrame(0.141);
            Frames(1, 0.001);
            finals.push_back(GameState::HandRankAfterDraw);
        }
        const GamePlayController& table = Table();
        std::vector<server::TimedHand> record;
        for (const auto& h : table.mTimedRecord) record.push_back({h.Held, h.AtMs});
        const server::TimedReplay replay = server::ReplayTimedGame(table.mTimedSeed, record);
        ASSERT_EQ(replay.Hands, GameState::GameHandPlayed) << "game " << game;
        ASSERT_EQ(replay.Mistakes, GameState::GameErrorCount) << "game " << game;
        ASSERT_EQ(replay.Score, GameState::GameHandPlayed - GameState::GameErrorCount) << "game " << game;
        ASSERT_EQ(replay.FinalRanks, finals) << "game " << game;
        ASSERT_EQ(table.mTimedRecord.size(), clicked.size());
        for (std::size_t h = 0; h < clicked.size(); ++h) ASSERT_EQ(table.mTimedRecord[h].Held, clicked[h]);
        const server::TimedWindow window{std::chrono::seconds(game % 2 == 0 ? 180 : 600), table.mElapedTime,
                                         std::chrono::seconds(30)};
        const auto problem = server::CheckTimedRecord(record, window, replay.FinalRanks);
        ASSERT_FALSE(problem) << "game " << game << ": " << problem->Message;
        handsInAll += replay.Hands;
    }
    EXPECT_GT(handsInAll, kGames * 3);
}

// After the time the table shows the result at the first hand settled, unless
// that hand earns the offer (a Flush or better): then one more hand follows.
TEST(TimedRecordCheck, AfterTheTimeOnlyAHandThatEarnedTheOfferIsFollowedByAnother) {
    using R = HandRank;
    struct Case {
        const char* name;
        std::vector<std::int64_t> at;
        std::vector<HandRank> ranks;
        int refusedHand;  // 0: taken
    };
    const Case cases[] = {
        {"the first hand after the time ends it", {2000, 181000}, {R::Garbage, R::Garbage}, 0},
        {"a flush after the time, then one more", {2000, 181000, 183000}, {R::Garbage, R::Flush, R::Garbage}, 0},
        {"offers in a row", {2000, 181000, 183000, 185000}, {R::Garbage, R::FullHouse, R::Flush, R::Garbage}, 0},
        {"a straight earns no offer", {2000, 181000, 183000}, {R::Garbage, R::Straight, R::Garbage}, 2},
        {"two more after one offer", {2000, 181000, 183000, 185000}, {R::Garbage, R::Flush, R::HighPair, R::Garbage}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<server::TimedHand> record;
        for (std::int64_t at : c.at) record.push_back({0, at});
        const server::TimedWindow window{std::chrono::seconds(180), std::chrono::seconds(190), std::chrono::seconds(30)};
        const auto problem = server::CheckTimedRecord(record, window, c.ranks);
        if (c.refusedHand == 0) {
            EXPECT_FALSE(problem) << problem->Message;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_EQ(problem->Message,
                      "Hand " + std::to_string(c.refusedHand) + " was drawn after the game's time was up");
        }
    }
}

}  // namespace
