/*
 * Drives VaultryEngine against a scripted backend and checks what it sends, what it keeps in
 * GameState and in its own lists, and what it logs. A test sets the backend's answers with
 * Configure, calls the engine and runs Settle so that the answers arrive; only then are the
 * results read. Answers set to "hold" wait for a release, which lets a test look at the state
 * between a request and its answer. The login state, the name list and the draw function are
 * static, so they do not go away with an engine object.
 */
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "platform/Notices.h"
#include "tests/player/PlayerTestWorld.h"

namespace {
class VaultryTest : public PlayerTestWorld {
protected:
    VaultryEngine& Engine() { return StartUp::Vaultry(); }
    // Logs in and then empties the recorded calls and the log, so that the counts and log lines a
    // test checks come from its own steps. The login's own name and user data requests are left
    // out of them.
    void LogIn() {
        Engine().LoginWithDeviceID("device-1");
        Settle();
        ASSERT_TRUE(VaultryEngine::IsLoggedIn());
        backend->Script().ClearCalls();
        log->Clear();
    }
    // Replaces the random draw with a fixed series, handed out in order whatever range is asked
    // for. The lambda keeps its own copy, which is why it is mutable. The list needs a value for
    // each draw the test causes, since front() on an empty deque is undefined.
    void Draws(std::deque<int> values) {
        VaultryEngine::RandomDraw = [values](int, int) mutable {
            const int v = values.front();
            values.pop_front();
            return v;
        };
    }
    // The positions in the order the engine lists them, so a comparison checks both which rows
    // were kept and their sequence.
    std::vector<int> Positions(const std::string& board) {
        std::vector<int> out;
        for (const auto& row : Engine().mLeaderboards[board]) out.push_back(row.Position);
        return out;
    }
    // Writes leaderboard rows as the scripted backend reads them, position:score:name, both ends
    // included. Scores fall as positions rise: Range(0, 1) gives "0:1000:P0;1:999:P1;".
    static std::string Range(int from, int to) {
        std::string s;
        for (int p = from; p <= to; ++p)
            s += std::to_string(p) + ":" + std::to_string(1000 - p) + ":P" + std::to_string(p) + ";";
        return s;
    }
};
}  // namespace

// The draw of 2 picks the second line, "Bo\tRay", whose tab is dropped, and the draw of 23 becomes
// the number 123, because 100 is added. The answer to the name request is held, so the test sees
// the login complete while the name is still waiting.
TEST_F(VaultryTest, NewAccountGetsARandomNameStoredOnceAccepted) {
    VaultryEngine::FakeNames = "Ann\tLee\nBo\tRay\n";
    Draws({2, 23});
    backend->Configure("update_name.delay", "hold");
    Engine().LoginWithDeviceID("device-1");
    Settle();
    EXPECT_TRUE(VaultryEngine::IsLoggedIn());
    EXPECT_EQ(VaultryEngine::vaultryID(), "FAKE-PLAYER-1");
    ASSERT_NE(backend->Script().LastCall("update_name"), nullptr);
    EXPECT_EQ(backend->Script().LastCall("update_name")->Field("DisplayName"), "BoRay123");
    EXPECT_EQ(GameState::Username(), "");  // not before the backend accepted it
    backend->Configure("name_result", "BoRay123x");
    backend->Configure("release", "update_name");
    Settle();
    EXPECT_EQ(GameState::Username(), "BoRay123");  // the backend's answer was fixed before the release
    // The login itself loads the user data, and does so once.
    EXPECT_EQ(backend->Script().CallCount("get_data"), 1);
}

// A drawn name that looks like another player's is drawn again, three times at
// most; a name the player chose is not replaced.
TEST_F(VaultryTest, ADrawnNameLikeAnotherPlayersIsDrawnAgainAFewTimes) {
    VaultryEngine::FakeNames = "Ann\tLee\nBo\tRay\n";
    // The values go in pairs, line then number: AnnLee100, BoRay101, AnnLee102 and BoRay103 are
    // each refused, which makes one first try and three more. The last pair would show up as
    // AnnLee104 if the limit were exceeded.
    Draws({1, 0, 2, 1, 1, 2, 2, 3, 1, 4});  // a fifth draw is never taken
    backend->Configure("update_name", "fail:taken");
    backend->Configure("update_name.code", "conflict");
    Engine().LoginWithDeviceID("device-1");
    Settle();
    EXPECT_EQ(backend->Script().CallCount("update_name"), 4);
    EXPECT_EQ(backend->Script().LastCall("update_name")->Field("DisplayName"), "BoRay103");
    EXPECT_EQ(GameState::Username(), "");

    // The backend still refuses names as taken here, so a single call shows that the redraw
    // belongs to drawn names and not to the refusal alone.
    backend->Script().ClearCalls();
    Engine().UpdateUsername("Chosen");
    Settle();
    EXPECT_EQ(backend->Script().CallCount("update_name"), 1);
}

// An account that is not new takes the name in its profile and sends no update. With an empty
// profile name it goes the way of a new account and draws one.
TEST_F(VaultryTest, ReturningAccountKeepsItsNameOrGetsOne) {
    backend->Configure("newly_created", "false");
    backend->Configure("profile_name", "Lucky Seven");
    Engine().LoginWithDeviceID("device-1");
    Settle();
    EXPECT_EQ(GameState::Username(), "Lucky Seven");
    EXPECT_TRUE(log->Contains("Get Username Started"));
    EXPECT_TRUE(log->Contains("Get Username Sucess"));
    EXPECT_EQ(backend->Script().CallCount("update_name"), 0);

    // Both resets are needed for a second login from the start: one clears the static state, the
    // other drops the engine object, and the next Engine() call supplies a new one.
    VaultryEngine::ResetForTests();
    GameState::mVaultryEngine.reset();
    backend->Configure("profile_name", "");
    Draws({0, 356});
    Engine().LoginWithDeviceID("device-1");
    Settle();
    EXPECT_EQ(GameState::Username(), "456");
}

TEST_F(VaultryTest, FakeNameDraws) {
    // Mixes the three line endings: \r\n counts as one break and a lone \r as a break too, which
    // leaves three names, Zed, AnnLee and Cy.
    VaultryEngine::FakeNames = "Zed\r\nAnn\tLee\rCy\n";
    struct Case {
        int n, m;
        const char* name;
    } cases[] = {{2, 23, "AnnLee123"}, {0, 356, "456"}, {1, 0, "Zed100"}, {3, 898, "Cy998"}, {5, 1, "AnnLee101"}};
    // Lines count from 1 and go round at the end of the list: 5 is two past the third name and
    // lands on AnnLee. The call is read without Settle, because the request is recorded as soon as
    // it is made.
    for (const auto& c : cases) {
        Draws({c.n, c.m});
        Engine().GenerateNewRandomUsername();
        EXPECT_EQ(backend->Script().LastCall("update_name")->Field("DisplayName"), c.name) << c.n;
    }
}

TEST_F(VaultryTest, DrawRangesAndTheShippedList) {
    std::vector<std::pair<int, int>> ranges;
    // Answers each draw with its upper bound, which tests the far end of the list and the largest
    // number while noting the ranges asked for.
    VaultryEngine::RandomDraw = [&](int lo, int hi) {
        ranges.emplace_back(lo, hi);
        return hi;
    };
    std::ifstream in(std::string(VANTOREL_ASSETS_DIR) + "/names.txt");
    std::stringstream text;
    text << in.rdbuf();
    VaultryEngine::FakeNames = text.str();
    // The highest line draw is 3999, so the shipped list needs at least that many lines for every
    // draw to have a line of its own.
    EXPECT_GE(std::count(VaultryEngine::FakeNames.begin(), VaultryEngine::FakeNames.end(), '\n'), 3999);
    Engine().GenerateNewRandomUsername();
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, 3999}, {0, 898}}));
    const std::string name = backend->Script().LastCall("update_name")->Field("DisplayName");
    EXPECT_EQ(name.find('\t'), std::string::npos);
    // 898 + 100 = 998: the draw range 0 to 898 keeps the number at three digits, from 100 to 998.
    EXPECT_EQ(name.substr(name.size() - 3), "998");
    EXPECT_GT(name.size(), 3u);
}

// A failed login raises its event once, with the engine as sender, and stops there: no user data
// is asked for.
TEST_F(VaultryTest, FailedLoginStaysLoggedOutAndRaisesOnce) {
    backend->Configure("login", "fail:Server unreachable");
    int raised = 0;
    const void* sender = nullptr;
    Engine().LoginFailed.AddListener([&](const void* s, const VaultryEventArgs&) {
        ++raised;
        sender = s;
    });
    Engine().LoginWithDeviceID("device-1");
    Settle();
    EXPECT_FALSE(VaultryEngine::IsLoggedIn());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(sender, &Engine());
    EXPECT_TRUE(log->Contains("PLIM: Vaultry LOGIN error: Server unreachable"));
    EXPECT_EQ(backend->Script().CallCount("get_data"), 0);
}

// The game acts on the backend's code: a server that is down or busy is asked
// again at the next visit to the menu, and a busy one is told to the player until
// a call goes through.
TEST_F(VaultryTest, ALoginRefusedForNowIsTriedAgainAndABusyServerIsTold) {
    struct Case {
        const char* code;
        bool triedAgain;
        bool told;
    } cases[] = {
        {"unavailable", true, false},
        {"rate_limited", true, true},
        {"internal", false, false},
        {"invalid_request", false, false},
    };
    // Done before the table, because the first visit logs in by itself. The InitStartUp calls in
    // the loop are then later visits, which log in only when an earlier failure asks for it.
    StartUp::InitStartUp();  // the first visit, which logs in at once
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        VaultryEngine::ResetForTests();
        engine::Notices::ResetForTests();
        backend->Script().ClearCalls();
        backend->Configure("login", "fail:No");
        backend->Configure("login.code", c.code);
        Engine().LoginWithDeviceID("device-1");
        Settle();
        EXPECT_EQ(engine::Notices::IsRaised("game server"), c.told);
        backend->Configure("login", "ok");
        StartUp::InitStartUp();  // a later visit to the menu
        Settle();
        // Counted from ClearCalls above: the refused login is one call and the retry the second.
        EXPECT_EQ(backend->Script().CallCount("login"), c.triedAgain ? 2 : 1);
        EXPECT_EQ(VaultryEngine::IsLoggedIn(), c.triedAgain);
        EXPECT_FALSE(engine::Notices::IsRaised("game server"));
        // The retry is used up by the visit before it, so asking again must not add a login,
        // whether that visit sent one or not.
        Engine().RetryLoginIfItFailedForNow();  // once only
        Settle();
        EXPECT_EQ(backend->Script().CallCount("login"), c.triedAgain ? 2 : 1);
    }
    // An unknown code is rejected by the script, so a misspelt code in the table cannot pass as an
    // ordinary failure.
    EXPECT_THROW(backend->Configure("login.code", "no_such_code"), std::invalid_argument);
}

// Compares the whole log, so each call must write its one line, in this order and with this exact
// spelling. Nothing may reach the backend, and the score of 40 may not be kept locally either.
TEST_F(VaultryTest, LoggedOutCallsLogTheirSkipLines) {
    Engine().SaveUserDataToVaultry("Credit", "5");
    Engine().LoadUserDataFromVaultry();
    Engine().UpdateStatisticValue("Top 3 minutes", 40);
    Engine().GetStatisticValue("Top 3 minutes");
    Engine().UpdateLoaderboard("Top 3 minutes");
    Engine().ValidatePurchase("USD", 99, "{}", "sig");
    const std::vector<std::string> expected = {
        "Vaultry: Skipping saving user data to vaultry because user not logedin to vaultry",
        "Vaultry: Skipping loading user data from vaultry because user not logedin to vaultry",
        "Vaultry: Skipping updating statistic from vaultry because user not logedin to vaultry",
        "Vaultry: Skipping Getting statistics from vaultry because user not logedin to vaultry",
        "Vaultry: Skipping updating leaderboard from vaultry because user not logedin to vaultry",
        "Vaultry: validate purchase from vaultry because user not logedin to vaultry",
    };
    EXPECT_EQ(log->Texts(), expected);
    EXPECT_TRUE(backend->Calls().empty());
    EXPECT_TRUE(GameState::PlayerStatistics.empty());
}

// The list is the top three followed by rows around the player, without repeats. With 35 to 44
// around the player, eight rows follow the top three and 43 and 44 are cut. With 0 to 9, the rows
// 0 to 2 are already there, so seven are added and the list ends at 9.
TEST_F(VaultryTest, LeaderboardListRules) {
    struct Case {
        std::string top, around;
        std::vector<int> positions;
    } cases[] = {
        {Range(0, 1), Range(0, 1), {0, 1}},
        {Range(0, 2), Range(35, 44), {0, 1, 2, 35, 36, 37, 38, 39, 40, 41, 42}},
        {Range(0, 2), Range(0, 9), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    LogIn();
    for (const auto& c : cases) {
        backend->Configure("board.Top_3_minutes", c.top);
        backend->Configure("around.Top_3_minutes", c.around);
        int raised = 0;
        // The listener counts into a variable of this loop turn, so it is removed before the turn
        // ends. One event is expected per update, although an update takes two requests.
        const auto id =
            Engine().LeaderboardUpdated.AddListener([&](const void*, const VaultryEventArgs&) { ++raised; });
        Engine().UpdateLoaderboard("Top 3 minutes");
        Settle();
        Engine().LeaderboardUpdated.RemoveListener(id);
        EXPECT_EQ(Positions("Top 3 minutes"), c.positions);
        EXPECT_EQ(raised, 1);
    }
    const auto& first = Engine().mLeaderboards["Top 3 minutes"].front();
    EXPECT_EQ(first, (LeaderboardItem{"P0", 1000, 0, "P0"}));
    const auto* top = backend->Script().LastCall("leaderboard");
    EXPECT_EQ(top->Field("StartPosition"), "0");
    EXPECT_EQ(top->Field("MaxResultsCount"), "3");
    EXPECT_EQ(backend->Script().LastCall("around")->Field("MaxResultsCount"), "10");
}

TEST_F(VaultryTest, LeaderboardErrors) {
    LogIn();
    backend->Configure("board.Top_10_minutes", Range(0, 2));
    backend->Configure("around.Top_10_minutes", Range(5, 9));
    Engine().UpdateLoaderboard("Top 10 minutes");
    Settle();
    int raised = 0;
    // Added after the good update, so it counts only events from the failing ones, of which there
    // must be none.
    Engine().LeaderboardUpdated.AddListener([&](const void*, const VaultryEventArgs&) { ++raised; });

    backend->Configure("around", "fail:busy");
    Engine().UpdateLoaderboard("Top 10 minutes");
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry GET LEADERBOARD AROUND PLAYER error: busy"));
    // The top answer had already rebuilt the list when the second request failed, so the earlier
    // rows from 5 on are gone and the top three stay.
    EXPECT_EQ(Positions("Top 10 minutes"), (std::vector<int>{0, 1, 2}));

    backend->Configure("leaderboard", "fail:down");
    Engine().UpdateLoaderboard("Top 10 minutes");
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry GET LEADERBOARD error: down"));
    EXPECT_EQ(Positions("Top 10 minutes"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(backend->Script().CallCount("around"), 2);  // none after the failed top request
}

// The score is posted before the statistic is read, so the value kept is the backend's best of 70
// and not the 40 just played. A board with no statistic reads as 0.
TEST_F(VaultryTest, StatisticsPair) {
    LogIn();
    backend->Configure("stat.Top_3_minutes", "70");
    Engine().UpdateStatisticValue("Top 3 minutes", 40);
    Engine().GetStatisticValue("Top 3 minutes");
    Settle();
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 70);  // the highest, read last
    Engine().GetStatisticValue("Top 10 minutes");
    Settle();
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 10 minutes"), 0);

    // A score below the best, posted: until the read answers, the best known stays.
    backend->Configure("get_stats.delay", "hold");
    Engine().UpdateStatisticValue("Top 3 minutes", 40);
    Engine().GetStatisticValue("Top 3 minutes");
    Settle();
    EXPECT_EQ(backend->Script().CallCount("update_stats"), 2);
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 70);
    backend->Configure("release", "get_stats");
    Settle();
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 70);
    // Ends the hold, so that the failing read below is answered by Settle.
    backend->Configure("get_stats.delay", "0");

    backend->Configure("update_stats", "fail:nope");
    backend->Configure("get_stats", "fail:nope");
    Engine().UpdateStatisticValue("Top 3 minutes", 99);
    Engine().GetStatisticValue("Top 3 minutes");
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry UPDATE PLAYER STATISTIC error: nope"));
    EXPECT_TRUE(log->Contains("Vaultry GET PLAYER STATISTIC error: nope"));
    // Neither the refused 99 nor the failed read changes the value kept.
    EXPECT_EQ(GameState::PlayerStatistics.at("Top 3 minutes"), 70);
}

TEST_F(VaultryTest, UserDataSaveAndLoad) {
    GameState::Settings = nullptr;
    LogIn();
    Engine().SaveUserDataToVaultry({{"Credit", "12.5"}, {"HandPlayed", "3"}});
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry: user data saved."));
    EXPECT_EQ(backend->UserData["Credit"], "12.5");
    backend->Configure("update_data", "fail:quota");
    Engine().SaveUserDataToVaultry("Credit", "1");
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry: Error saving user data."));

    backend->Configure("nodata", "HandPlayed");
    Engine().LoadUserDataFromVaultry();
    Settle();
    // HandPlayed was saved as 3, but "nodata" makes the backend return it without a value, so it
    // gets no entry. Credit is still 12.5, because the save of 1 was refused.
    EXPECT_EQ(Engine().mUserSettings, (std::map<std::string, std::string>{{"Credit", "12.5"}}));
    backend->Configure("get_data", "fail:gone");
    Engine().LoadUserDataFromVaultry();
    Settle();
    EXPECT_TRUE(log->Contains("Vaultry GET USER DATA error: gone"));
}

TEST_F(VaultryTest, PurchaseValidationOutcomesAreOrdinaryLines) {
    LogIn();
    Engine().ValidatePurchase("EUR", 199, "{\"orderId\":\"1\"}", "sig");
    Settle();
    backend->Configure("validate", "fail:Invalid receipt");
    Engine().ValidatePurchase("EUR", 199, "{}", "sig");
    Settle();
    // A refused receipt is logged at the same level as an accepted one, so the check runs over
    // every line since the login.
    for (const auto& l : log->Lines()) EXPECT_EQ(l.level, engine::LogLevel::Info) << l.text;
    EXPECT_TRUE(log->Contains("SUCCESS VLIDATE PURCHASE!!!!"));
    EXPECT_TRUE(log->Contains("ERROR Validate Purchase! Invalid receipt"));
    EXPECT_EQ(backend->Script().LastCall("validate")->Field("PurchasePrice"), "199");
}

// The engine is destroyed while its login is still waiting. The late answer must find no engine to
// act on and must leave the static login state as it was.
TEST_F(VaultryTest, ResultsForAGoneEngineAreDropped) {
    backend->Configure("login.delay", "hold");
    Engine().LoginWithDeviceID("device-1");
    GameState::mVaultryEngine.reset();
    backend->Configure("release", "all");
    Settle();
    EXPECT_FALSE(VaultryEngine::IsLoggedIn());
}
