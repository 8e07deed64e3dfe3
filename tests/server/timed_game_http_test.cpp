// Timed games over HTTP on each storage: the backend starts a game, takes its
// record once, replays it, and puts the replayed score on the board; records
// that the table could not have played, and direct posts to a timed board, are
// refused with stable codes and counted for the operator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HttpFixture.h"
#include "StorageKinds.h"
#include "cardlogic/Deck.h"
#include "cardlogic/Hand.h"
#include "contract/Wire.h"

namespace route = server::route;

namespace {

using Json = nlohmann::json;
constexpr const char* kOperator = "operator-token-0123456789";
// The board both suites play on; a game started for it must report 180 seconds, and the times in
// the records below are chosen around that limit.
constexpr const char* kBoard = "Top 3 minutes";

struct Game {
    std::string Id;
    std::uint32_t Seed = 0;
};

// Runs once per storage kind, with a server and two logged-in players made afresh in SetUp. Tests
// move time by adding to mNow instead of sleeping, so a game's three minutes pass at once.
class TimedGameHttp : public HttpFixture, public ::testing::WithParamInterface<std::string> {
public:
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE(GetParam());
        server::http::ApiSettings api;
        api.OperatorToken = kOperator;
        server::BackendSettings backend;
        backend.SessionIdleTimeout = std::chrono::hours(48);  // the tickets outlive a late record
        Start(api, backend, MakeStorage(GetParam(), mTemp));
        ann = Login("ann-device");
        bea = Login("bea-device");
    }

    // The expectations here do not end the test; a missing id or seed comes back as an empty
    // string or 0.
    Game StartGame(const std::string& ticket) {
        const auto answer = Send("POST", route::TimedGames, ticket, Json{{"board", kBoard}});
        EXPECT_EQ(answer.Status, 200) << answer.Body.dump();
        EXPECT_EQ(answer.Body.value("seconds", 0), 180);
        return {answer.Body.value("game_id", ""), answer.Body.value("seed", 0u)};
    }

    // hands entries: held positions and the draw's time.
    static Json Record(const std::vector<std::pair<std::vector<int>, std::int64_t>>& hands) {
        // Starts as an explicit array so that no hands gives [] and not null. One hand holding
        // position 0 at two seconds becomes {"hands":[{"held":[0],"at_ms":2000}]}. Nothing is
        // checked here, which lets the refusal cases build impossible records.
        Json list = Json::array();
        for (const auto& [held, at] : hands) list.push_back({{"held", held}, {"at_ms", at}});
        return {{"hands", list}};
    }

    HttpAnswer SendRecord(const std::string& ticket, const Game& game, const Json& record) {
        return Send("POST", route::TimedGameRecord.With(game.Id), ticket, record);
    }

    // Reads with ann's ticket, so that ticket must still be valid after the last refusal case has
    // moved the clock 25 hours.
    Json Board() {
        return Send("GET", route::Leaderboard.With(kBoard) + "?count=10", ann).Body.value("rows", Json());
    }

    std::string ann, bea;
};

// Hands two seconds apart, each held as told: true = the advisor's best hold,
// false = nothing held (a mistake unless the best is to draw five).
struct Played {
    Json Record;
    int Hands = 0;
    int Mistakes = 0;
};
// Plays the game as a client would, dealing hand i from the seed and its index alone. The server's
// replay must deal the same cards, or its mistakes would not match the count kept here.
Played Play(std::uint32_t seed, const std::vector<bool>& best) {
    std::vector<std::pair<std::vector<int>, std::int64_t>> hands;
    Played played;
    for (std::size_t i = 0; i < best.size(); ++i) {
        Deck deck(false);
        deck.ShuffleForHand(seed, static_cast<int>(i));
        const Hand dealt = deck.PullXTopCards(5, true);
        const auto advice = dealt.GetBestHandsToHeld().front();
        std::vector<int> held;
        // Turns the advised cards into positions from 0 to 4, in ascending order: advice naming
        // the cards at 1 and 3 gives {1, 3}. A hand not to be played best leaves the list empty.
        if (best[i])
            for (int p = 0; p < 5; ++p)
                for (const auto& c : advice.second)
                    if (c == dealt.At(p)) held.push_back(p);
        if (!best[i] && advice.first != HandRank::Garbage) ++played.Mistakes;
        // Hand 0 is at 2000 ms and hand 79 at 160000 ms, so eighty hands fit in the 180 seconds.
        hands.push_back({held, 2000 + static_cast<std::int64_t>(i) * 2000});
        ++played.Hands;
    }
    played.Record = TimedGameHttp::Record(hands);
    return played;
}

TEST_P(TimedGameHttp, ARealGamesRecordPutsTheReplayedScoreOnTheBoardOnce) {
    const Game game = StartGame(ann);
    ASSERT_EQ(game.Id.size(), 32u);
    std::vector<bool> best;
    // Hands 0, 4, 8 and so on up to 76 hold nothing: 20 of the 80, of which those whose best hold
    // is Garbage are not mistakes.
    for (int i = 0; i < 80; ++i) best.push_back(i % 4 != 0);
    const Played played = Play(game.Seed, best);
    // Makes sure the seed gave real mistakes; without them the score would equal the number of
    // hands and the checks below could not tell the two apart.
    ASSERT_GT(played.Mistakes, 5);
    // Later than the last hand at 160 s, so no hand lies in the future when the record arrives.
    mNow += std::chrono::seconds(170);

    const auto answer = SendRecord(ann, game, played.Record);
    ASSERT_EQ(answer.Status, 200) << answer.Body.dump();
    EXPECT_EQ(answer.Body.value("hands", -1), played.Hands);
    EXPECT_EQ(answer.Body.value("mistakes", -1), played.Mistakes);
    EXPECT_EQ(answer.Body.value("score", -1), played.Hands - played.Mistakes);
    EXPECT_EQ(answer.Body.value("best", -1), played.Hands - played.Mistakes);
    const Json rows = Board();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("value", -1), played.Hands - played.Mistakes);

    // Sent again: refused, the board unchanged.
    EXPECT_EQ(SendRecord(ann, game, played.Record).Code(), "already_recorded");
    EXPECT_EQ(Board().size(), 1u);
}

// One row of the refusal table. The class named in the function type is thereby declared in this
// namespace, ahead of its definition below.
struct Refusal {
    const char* name;
    int status;
    const char* code;
    // What the case does once a game of ann's was started; answers the refusal.
    std::function<HttpAnswer(class TimedRefusal&, const Game&)> send;
};

class TimedRefusal : public TimedGameHttp {
public:
    static const std::vector<Refusal>& Cases() {
        // Built once and shared by the runs on each storage; the lambdas capture nothing and get
        // the running fixture as an argument.
        static const std::vector<Refusal> cases = {
            {"another_players_game", 403, "not_your_game",
             [](TimedRefusal& t, const Game& g) {
                 t.mNow += std::chrono::seconds(60);
                 return t.SendRecord(t.bea, g, Record({{{0}, 2000}}));
             }},
            {"hands_faster_than_the_deal_and_reveal", 422, "record_too_fast",
             [](TimedRefusal& t, const Game& g) {
                 // The last hand is at 800 + 249 * 700 = 175100 ms, inside both the 180 seconds
                 // and the 200 that have passed, so only the pace is wrong.
                 t.mNow += std::chrono::seconds(200);
                 std::vector<std::pair<std::vector<int>, std::int64_t>> hands;
                 for (int i = 0; i < 250; ++i) hands.push_back({{}, 800 + i * 700});  // a draw takes 5 x 140 ms more
                 return t.SendRecord(t.ann, g, Record(hands));
             }},
            {"more_hands_than_its_time_allows", 422, "record_outside_window",
             [](TimedRefusal& t, const Game& g) {
                 // Hand 120 is already at 181000 ms and the last at 299500 ms, past the 180
                 // seconds. Moving the clock 400 s keeps arrival time from being the cause, and
                 // holding all five cards leaves nothing to draw.
                 t.mNow += std::chrono::seconds(400);
                 std::vector<std::pair<std::vector<int>, std::int64_t>> hands;
                 for (int i = 0; i < 200; ++i) hands.push_back({{0, 1, 2, 3, 4}, 1000 + i * 1500});
                 return t.SendRecord(t.ann, g, Record(hands));
             }},
            {"hands_later_than_its_arrival", 422, "record_outside_window",
             [](TimedRefusal& t, const Game& g) {
                 // The second hand, at 120 s, is within the game's length but lies 100 s after the
                 // record arrives.
                 t.mNow += std::chrono::seconds(20);
                 return t.SendRecord(t.ann, g, Record({{{}, 2000}, {{}, 120000}}));
             }},
            {"a_position_beyond_the_hand", 400, "invalid_request",
             [](TimedRefusal& t, const Game& g) {
                 t.mNow += std::chrono::seconds(60);
                 return t.SendRecord(t.ann, g, Record({{{7}, 2000}}));
             }},
            {"a_forged_score_posted_directly", 403, "ranked_board",
             [](TimedRefusal& t, const Game&) {
                 return t.Send("POST", route::MyStatistics, t.ann,
                               Json{{"statistics", {{{"name", kBoard}, {"value", 2147483647}}}}});
             }},
            {"a_negative_score_posted_directly", 403, "ranked_board",
             [](TimedRefusal& t, const Game&) {
                 return t.Send("POST", route::MyStatistics, t.ann,
                               Json{{"statistics", {{{"name", kBoard}, {"value", -5}}}}});
             }},
            // Last: the clock moves a day on.
            {"sent_after_the_limit", 410, "record_expired",
             [](TimedRefusal& t, const Game& g) {
                 t.mNow += std::chrono::hours(25);
                 return t.SendRecord(t.ann, g, Record({{{}, 2000}}));
             }},
        };
        return cases;
    }
};

TEST_P(TimedRefusal, EachIsRefusedWithItsCodeAndCountedLeavingTheBoardEmpty) {
    // The cases share one server and a clock that only moves forward, so each starts its own game,
    // and the refusals add up for the count at the end.
    for (const Refusal& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Game game = StartGame(ann);
        const auto answer = c.send(*this, game);
        EXPECT_EQ(answer.Status, c.status) << answer.Body.dump();
        EXPECT_EQ(answer.Code(), c.code);
        EXPECT_TRUE(Board().empty());
    }
    // The operator sees the refusals per board and reason (a body that is no
    // record names no game, so no board).
    const auto counts = Send("GET", route::OperatorTimedRefusals, kOperator);
    ASSERT_EQ(counts.Status, 200) << counts.Body.dump();
    std::map<std::string, int> byReason;
    for (const auto& row : counts.Body["refusals"]) {
        EXPECT_EQ(row.value("board", ""), kBoard);
        byReason[row.value("reason", "")] = row.value("count", 0);
    }
    // Seven of the eight cases are counted; the position beyond the hand is the one left out.
    // Comparing whole maps also fails on a reason not listed here.
    EXPECT_EQ(byReason, (std::map<std::string, int>{{"not_your_game", 1},
                                                     {"record_too_fast", 1},
                                                     {"record_outside_window", 2},
                                                     {"record_expired", 1},
                                                     {"ranked_board", 2}}));
}

INSTANTIATE_TEST_SUITE_P(Storages, TimedGameHttp, ::testing::ValuesIn(StorageKinds()));
// The derived suite needs its own instantiation; the one for TimedGameHttp does not cover it.
INSTANTIATE_TEST_SUITE_P(Storages, TimedRefusal, ::testing::ValuesIn(StorageKinds()));

}  // namespace
