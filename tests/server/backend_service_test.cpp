/*
 * Exercises the backend service through its public calls, and the storage beneath it directly,
 * once for each storage kind named by a string parameter. Service tests log in to get a session
 * ticket, pass that ticket to the later calls and compare the answers; reopening the service on
 * the same settings shows what outlives it. The clock is a fixture field, so session expiry is
 * tested without sleeping. The storage tests at the end leave the service out and post from
 * several threads at once, then read the board after joining them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "BackendFixture.h"
#include "PlainBoard.h"
#include "StorageKinds.h"
#include "server/SqliteStorage.h"

using namespace server;

namespace {

// One constant serves both the configured statistics and the quoting test, so the name that is
// posted is the same one the settings list.
constexpr const char* kEvilStatistic = "s' UNION SELECT * FROM players --";

class BackendServiceTest : public BackendTest {
protected:
    BackendServiceTest() {
        // The file lives in the fixture's temporary folder, which lets the SQLite tests open it or
        // list its neighbours themselves.
        mSettings.DatabasePath = mTemp.File();
        // The lambda captures the fixture and reads mNow at each call, so adding to mNow moves the
        // time for a service that is already open.
        mSettings.Now = [this] { return mNow; };
        // The names that tests post through the service belong in this list; a test that brings in
        // a new board should add it here.
        mSettings.Statistics = {"Top 3 minutes", "Top 10 minutes", "small", kEvilStatistic, kPlainBoard};
    }

    // Stands still until a test adds to it, so time spent running the test cannot expire a
    // session.
    std::chrono::steady_clock::time_point mNow{};
};

// What only the SQLite file form shows.
class SqliteBackendTest : public BackendServiceTest {};

// Reduces rows to their zero-based places, so that one comparison covers the count, the order and
// the numbering, and a failure prints the whole list.
std::vector<int> Positions(const std::vector<LeaderboardRow>& rows) {
    std::vector<int> out;
    for (const auto& r : rows) out.push_back(r.Position);
    return out;
}
std::vector<std::string> Names(const std::vector<LeaderboardRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.DisplayName);
    return out;
}

TEST_P(BackendServiceTest, FirstLoginCreatesThePlayerAndLaterLoginsReturnIt) {
    const auto first = Login("device-1");
    EXPECT_TRUE(first.NewlyCreated);
    EXPECT_EQ(first.PlayerId.size(), 16u);
    EXPECT_FALSE(first.SessionTicket.empty());

    // The second login runs against a reopened service, so the player has to be found in the
    // storage and not in anything the first service held.
    Reopen();  // survives a restart
    const auto again = Login("device-1");
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayerId, first.PlayerId);
    // The account is the same but the session is new: a login hands out a fresh ticket, not the
    // earlier one.
    EXPECT_NE(again.SessionTicket, first.SessionTicket);

    const auto other = Login("device-2");
    EXPECT_TRUE(other.NewlyCreated);
    EXPECT_NE(other.PlayerId, first.PlayerId);
}

TEST_P(BackendServiceTest, LoginRefusals) {
    // This account must exist before the table runs. With it in place, the wrong-title and
    // empty-title cases can fail only because of the title, and the login without create-account
    // below has something to find.
    Login("known");
    struct Case {
        LoginRequest request;
        ErrorCode code;
    };
    // Each row breaks one rule while the rest of the request is sound. The identifiers built from
    // x are passed without LoginId, so exactly 101 or 15 bytes reach the service. The 15-byte one
    // is refused as invalid even without create-account, where an unknown identifier of proper
    // length gives NotFound.
    const Case cases[] = {
        {{"vantorel-local", false, LoginId("unknown")}, ErrorCode::NotFound},
        {{"other-title", true, LoginId("known")}, ErrorCode::InvalidRequest},
        {{"", true, LoginId("known")}, ErrorCode::InvalidRequest},
        {{"vantorel-local", true, ""}, ErrorCode::InvalidRequest},
        {{"vantorel-local", true, std::string(101, 'x')}, ErrorCode::InvalidRequest},
        // A new account needs 16 bytes: a short identifier is easy to guess.
        {{"vantorel-local", true, std::string(15, 'x')}, ErrorCode::InvalidRequest},
        {{"vantorel-local", false, std::string(15, 'x')}, ErrorCode::InvalidRequest},
    };
    // The loop stops at the first request that is wrongly accepted, because reading the error of a
    // successful outcome would make no sense.
    for (const auto& c : cases) {
        auto out = mService->LoginWithCustomId(c.request);
        ASSERT_FALSE(out.Ok()) << c.request.CustomId;
        EXPECT_EQ(out.Error().Code, c.code) << out.Error().Message;
        EXPECT_FALSE(out.Error().Message.empty());
    }
    // An existing account logs in without create-account.
    EXPECT_TRUE(mService->LoginWithCustomId({"vantorel-local", false, LoginId("known")}).Ok());
    // Sixteen bytes is the shortest identifier accepted for a new account, one more than the
    // refused case in the table.
    EXPECT_TRUE(mService->LoginWithCustomId({"vantorel-local", true, std::string(16, 'x')}).Ok());
}

TEST_P(SqliteBackendTest, TheCustomIdentifierIsNotStoredInTheClear) {
    Login("my-secret-device-identifier");
    // The service lets go of the database before its files are read, so the scan does not run
    // beside an open connection.
    mService.reset();
    // Every entry in the folder is scanned, not just the main file, because SQLite in WAL mode can
    // also keep row content in a side file.
    for (const auto& entry : std::filesystem::directory_iterator(mTemp.Folder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The file is read whole and in binary mode, so the search sees the exact bytes and the
        // identifier cannot be missed by falling across two chunks.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("my-secret-device-identifier"), std::string::npos) << entry.path();
    }
}

TEST_P(SqliteBackendTest, DatabaseIsVersionedAndInWalMode) {
    mService.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mTemp.File().string().c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when there is no row.
    // The text is copied into a std::string before the statement is finalized, since SQLite frees
    // the column's memory at that point.
    auto scalar = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        std::string value =
            sqlite3_step(stmt) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : "";
        sqlite3_finalize(stmt);
        return value;
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), std::to_string(SqliteStorage::SchemaVersion));
    // WAL mode is recorded in the database file itself, so this separate connection sees it
    // without setting it.
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    // A schema number above the one this build knows imitates a file written by a later build. The
    // handle is closed before the service tries the file, so the refusal comes from the number and
    // not from a lock.
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    BackendSettings settings;
    settings.DatabasePath = mTemp.File();
    auto opened = BackendService::Open(settings);
    ASSERT_FALSE(opened.Ok());
    // The wording is checked as well as the failure, so that an unrelated error while opening does
    // not pass for the version check.
    EXPECT_NE(opened.Error().Message.find("newer version"), std::string::npos) << opened.Error().Message;
}

TEST_P(SqliteBackendTest, AnUnusableDatabaseFileIsAClearError) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the service opens it.
    std::ofstream(mTemp.Folder() / "not-a-db") << "this is not a database, just some text in a file";
    BackendSettings settings;
    settings.DatabasePath = mTemp.Folder() / "not-a-db";
    auto opened = BackendService::Open(settings);
    ASSERT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Error().Code, ErrorCode::Internal);
    EXPECT_NE(opened.Error().Message.find("Backend database error"), std::string::npos);
}

TEST_P(BackendServiceTest, CallsNeedALiveSession) {
    EXPECT_EQ(mService->GetUserData("", {}).Error().Message, "Not logged in");
    EXPECT_EQ(mService->GetUserData("forged-ticket", {}).Error().Code, ErrorCode::NotAuthenticated);

    // The timeout is changed in the settings first and the service reopened after, so that the new
    // service starts with the one-hour limit.
    mSettings.SessionIdleTimeout = std::chrono::hours(1);
    Reopen();
    const auto login = Login("p");
    mNow += std::chrono::minutes(59);
    EXPECT_TRUE(mService->GetUserData(login.SessionTicket, {}).Ok());  // use restarts the idle time
    // By the second call 118 minutes have passed since login, more than the one-hour limit. It
    // succeeds only because the call at 59 minutes started the idle time again.
    mNow += std::chrono::minutes(59);
    EXPECT_TRUE(mService->GetUserData(login.SessionTicket, {}).Ok());
    // Exactly one hour of idleness already ends the session: the limit itself counts as expired.
    mNow += std::chrono::minutes(60);
    EXPECT_EQ(mService->GetUserData(login.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);

    // A new login is needed because the earlier ticket has expired; it shows that logout ends a
    // session that still had its full idle time left.
    const auto again = Login("p");
    mService->Logout(again.SessionTicket);
    EXPECT_EQ(mService->GetUserData(again.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);
}

// A ticket checked once at the start of a request speaks for that ticket only,
// and only until the request ends.
TEST_P(BackendServiceTest, ACheckedTicketCoversItsOwnTicketWhileItLasts) {
    const auto ann = Login("ann");
    const auto bea = Login("bea");
    const auto owner = mService->Authenticate(ann.SessionTicket);
    ASSERT_TRUE(owner.Ok());
    {
        // The object covers this block alone. Inside it Ann's ticket resolves to Ann, Bea's must
        // still resolve to Bea, and an unknown ticket must still be refused, so the earlier check
        // is not taken as an answer for whichever ticket comes next.
        BackendService::CheckedTicket checked(*mService, ann.SessionTicket, owner.Value());
        EXPECT_EQ(mService->GetPlayerProfile(ann.SessionTicket, {}).Value().PlayerId, ann.PlayerId);
        EXPECT_EQ(mService->GetPlayerProfile(bea.SessionTicket, {}).Value().PlayerId, bea.PlayerId);
        EXPECT_EQ(mService->GetPlayerProfile("forged-ticket", {}).Error().Code, ErrorCode::NotAuthenticated);
    }
    // With the block left, the logout has to take effect at once; a check that outlived its scope
    // would still answer for Ann here.
    mService->Logout(ann.SessionTicket);
    EXPECT_EQ(mService->GetPlayerProfile(ann.SessionTicket, {}).Error().Code, ErrorCode::NotAuthenticated);
}

TEST_P(BackendServiceTest, DisplayNamesAreTrimmedAndCheckedForLength) {
    const auto login = Login("p");
    struct Case {
        std::string sent;
        std::string stored;  // empty: refused
    };
    // Twenty-five characters of two bytes each make 50 bytes, so this name is accepted only if the
    // limit counts characters and not bytes.
    const std::string e25 = [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "\xC3\xA9";  // é
        return s;
    }();
    // The order matters: e25 is the last name accepted and every row after it is refused, which is
    // what the final profile check relies on. Spaces and tabs at the ends do not count towards the
    // limit, so 25 letters with a space on each side pass. A line break inside the name is
    // refused, and so are a byte that cannot occur in UTF-8 and a two-byte character cut after its
    // first byte.
    const Case cases[] = {
        {"  AnnLee123 \t", "AnnLee123"},
        {"456", "456"},
        {std::string(25, 'a'), std::string(25, 'a')},
        {" " + std::string(25, 'a') + " ", std::string(25, 'a')},
        {e25, e25},
        {"", ""},
        {"   \t ", ""},
        {std::string(26, 'a'), ""},
        {e25 + "x", ""},
        {"Ann\nLee", ""},
        {"Bad\xFFUtf8", ""},
        {"\xC3", ""},
    };
    for (const auto& c : cases) {
        auto out = mService->UpdateDisplayName(login.SessionTicket, {c.sent});
        if (c.stored.empty()) {
            ASSERT_FALSE(out.Ok()) << c.sent;
            EXPECT_EQ(out.Error().Code, ErrorCode::InvalidRequest);
        } else {
            ASSERT_TRUE(out.Ok()) << c.sent << ": " << out.Error().Message;
            EXPECT_EQ(out.Value().DisplayName, c.stored);
        }
    }
    EXPECT_EQ(mService->UpdateDisplayName(login.SessionTicket, {""}).Error().Message, "The display name is empty");
    EXPECT_EQ(mService->UpdateDisplayName(login.SessionTicket, {std::string(26, 'a')}).Error().Message,
              "The display name is longer than 25 characters");
    // A refused name leaves the stored one.
    EXPECT_EQ(mService->GetPlayerProfile(login.SessionTicket, {}).Value().DisplayName, e25);
}

TEST_P(BackendServiceTest, ProfilesShowTheDisplayNameOrNone) {
    const auto a = Login("a");
    const auto b = Login("b");
    auto fresh = mService->GetPlayerProfile(a.SessionTicket, {a.PlayerId});
    ASSERT_TRUE(fresh.Ok());
    EXPECT_EQ(fresh.Value().DisplayName, "");

    // Bea's name is set with her own ticket and read with the other player's, so a profile is open
    // to players other than its owner.
    ASSERT_TRUE(mService->UpdateDisplayName(b.SessionTicket, {"Bea"}).Ok());
    auto other = mService->GetPlayerProfile(a.SessionTicket, {b.PlayerId});
    ASSERT_TRUE(other.Ok());
    EXPECT_EQ(other.Value().PlayerId, b.PlayerId);
    EXPECT_EQ(other.Value().DisplayName, "Bea");

    // A well-formed identifier that belongs to nobody gives NotFound, unlike a malformed request.
    EXPECT_EQ(mService->GetPlayerProfile(a.SessionTicket, {"0000000000000000"}).Error().Code, ErrorCode::NotFound);
}

TEST_P(BackendServiceTest, UserDataUpdatesMergeIntoTheStoredKeys) {
    const auto a = Login("a");
    const auto b = Login("b");
    // The first update stores two keys. The second replaces Credit, adds LastFreeSpin and does not
    // mention HandPlayed, which has to keep its 5. The other player's Credit of 7 must not mix
    // with either.
    ASSERT_TRUE(mService->UpdateUserData(a.SessionTicket, {{{"Credit", "100"}, {"HandPlayed", "5"}}}).Ok());
    ASSERT_TRUE(
        mService->UpdateUserData(a.SessionTicket, {{{"Credit", "250.5"}, {"LastFreeSpin", "2026-12-23T08:00:00"}}})
            .Ok());
    ASSERT_TRUE(mService->UpdateUserData(b.SessionTicket, {{{"Credit", "7"}}}).Ok());

    auto all = mService->GetUserData(a.SessionTicket, {});
    ASSERT_TRUE(all.Ok());
    EXPECT_EQ(all.Value().Data,
              (std::map<std::string, std::string>{
                  {"Credit", "250.5"}, {"HandPlayed", "5"}, {"LastFreeSpin", "2026-12-23T08:00:00"}}));

    // Keys that were asked for but never stored are left out of the answer, not returned with
    // empty values.
    auto some = mService->GetUserData(b.SessionTicket, {{"Credit", "HandPlayed", "LastFreeSpin"}});
    ASSERT_TRUE(some.Ok());
    EXPECT_EQ(some.Value().Data, (std::map<std::string, std::string>{{"Credit", "7"}}));
}

TEST_P(BackendServiceTest, AUserDataUpdateWithABadEntryStoresNothing) {
    const auto a = Login("a");
    // The valid Credit entry travels with the bad one in both attempts, so the empty result at the
    // end shows that an update is taken whole or not at all.
    auto out = mService->UpdateUserData(a.SessionTicket, {{{"Credit", "1"}, {"", "x"}}});
    ASSERT_FALSE(out.Ok());
    EXPECT_EQ(out.Error().Message, "A user data key is empty");
    out = mService->UpdateUserData(
        a.SessionTicket, {{{"Credit", "1"}, {"Big", std::string(BackendLimits::MaxUserDataValueBytes + 1, 'x')}}});
    EXPECT_FALSE(out.Ok());
    EXPECT_TRUE(mService->GetUserData(a.SessionTicket, {}).Value().Data.empty());
}

TEST_P(BackendServiceTest, StatisticsKeepTheirHighestValue) {
    const auto a = Login("a");
    const auto b = Login("b");
    // Each pair is the value sent and the value expected afterwards. The first score is negative
    // and is kept as -5, so a missing statistic is not treated as zero. After 50, sending 30
    // changes nothing; after 70, neither does -100.
    const std::pair<std::int32_t, std::int32_t> steps[] = {{-5, -5}, {50, 50}, {30, 50},
                                                           {50, 50}, {70, 70}, {-100, 70}};
    for (const auto& [sent, kept] : steps) {
        SetScore(a.SessionTicket, kPlainBoard, sent);
        auto got = mService->GetPlayerStatistics(a.SessionTicket, {{kPlainBoard}});
        ASSERT_TRUE(got.Ok());
        ASSERT_EQ(got.Value().Statistics.size(), 1u);
        EXPECT_EQ(got.Value().Statistics[0].Name, kPlainBoard);
        EXPECT_EQ(got.Value().Statistics[0].Value, kept) << "after sending " << sent;
    }
    // A statistic the player never sent is left out; other players are apart.
    EXPECT_TRUE(mService->GetPlayerStatistics(a.SessionTicket, {{"Top 10 minutes"}}).Value().Statistics.empty());
    EXPECT_TRUE(mService->GetPlayerStatistics(b.SessionTicket, {{kPlainBoard}}).Value().Statistics.empty());
}

TEST_P(BackendServiceTest, TiesRankWhoReachedTheValueFirst) {
    const char* board = kPlainBoard;
    std::map<std::string, LoginResponse> p;
    for (const char* id : {"A", "B", "C", "D", "E"}) {
        p[id] = Login(id);
        ASSERT_TRUE(mService->UpdateDisplayName(p[id].SessionTicket, {std::string("Name") + id}).Ok());
    }
    // The posting order decides the ties: B reaches 200 before D, and A reaches 100 before C,
    // which gives B, D, A, C, E.
    SetScore(p["A"].SessionTicket, board, 100);
    SetScore(p["B"].SessionTicket, board, 200);
    SetScore(p["C"].SessionTicket, board, 100);
    SetScore(p["D"].SessionTicket, board, 200);
    SetScore(p["E"].SessionTicket, board, 50);
    // Sending the same value again, or a lower one, keeps A's earlier place.
    SetScore(p["A"].SessionTicket, board, 100);
    // A lower value must not move A behind C, although this post arrives after C's.
    SetScore(p["A"].SessionTicket, board, 10);

    auto rows = Top(p["E"].SessionTicket, board, 0, 10);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"NameB", "NameD", "NameA", "NameC", "NameE"}));
    EXPECT_EQ(Positions(rows), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(rows[0].Value, 200);
    EXPECT_EQ(rows[0].PlayerId, p["B"].PlayerId);

    // Skipping one row and taking two gives places 1 and 2. Positions count from the top of the
    // board, not from the start of the page.
    auto page = Top(p["E"].SessionTicket, board, 1, 2);
    EXPECT_EQ(Names(page), (std::vector<std::string>{"NameD", "NameA"}));
    EXPECT_EQ(Positions(page), (std::vector<int>{1, 2}));

    // C overtaking to 200 reached it last: below B and D.
    SetScore(p["C"].SessionTicket, board, 200);
    EXPECT_EQ(Names(Top(p["E"].SessionTicket, board, 0, 3)), (std::vector<std::string>{"NameB", "NameD", "NameC"}));

    // The window around C agrees with the top list.
    auto around = mService->GetLeaderboardAroundPlayer(p["C"].SessionTicket, {board, 3});
    ASSERT_TRUE(around.Ok());
    // C now stands at place 2, so a window of three holds one neighbour on each side: D at 1 and
    // A, pushed down by C, at 3.
    EXPECT_EQ(Names(around.Value().Rows), (std::vector<std::string>{"NameD", "NameC", "NameA"}));
    EXPECT_EQ(Positions(around.Value().Rows), (std::vector<int>{1, 2, 3}));

    EXPECT_TRUE(Top(p["E"].SessionTicket, "Top 10 minutes", 0, 3).empty());
    // The board has five players, at places 0 to 4, so a start of 5 is just past the end and gives
    // an empty page, not an error.
    EXPECT_TRUE(Top(p["E"].SessionTicket, board, 5, 3).empty());
}

TEST_P(BackendServiceTest, TheWindowAroundThePlayerStaysOnTheBoard) {
    const char* board = kPlainBoard;
    std::vector<LoginResponse> players;
    for (int i = 0; i < 50; ++i) {
        players.push_back(Login("player-" + std::to_string(i)));
        SetScore(players.back().SessionTicket, board, 1000 - i);  // player i is at position i
    }
    struct Case {
        int player;
        int max;
        int first;
        int last;
    };
    // With room on both sides, a window of even size has its extra row below the player: for place
    // 25 and 10 rows, 4 above and 5 below make 21 to 30. Near an end the window slides to stay
    // full, so place 49 gets 40 to 49 and not 45 to 49. A window of 100 on a board of 50 is simply
    // the whole board.
    const Case cases[] = {
        {0, 10, 0, 9},    {2, 10, 0, 9},    {4, 10, 0, 9},   {5, 10, 1, 10},  {25, 10, 21, 30},
        {44, 10, 40, 49}, {49, 10, 40, 49}, {25, 1, 25, 25}, {25, 3, 24, 26}, {10, 100, 0, 49},
    };
    for (const auto& c : cases) {
        auto out = mService->GetLeaderboardAroundPlayer(players[static_cast<std::size_t>(c.player)].SessionTicket,
                                                        {board, c.max});
        ASSERT_TRUE(out.Ok()) << out.Error().Message;
        std::vector<int> expected;
        for (int pos = c.first; pos <= c.last; ++pos) expected.push_back(pos);
        EXPECT_EQ(Positions(out.Value().Rows), expected) << "player " << c.player << " max " << c.max;
        // Scores fall by one per place, so this ties every row to its position and would catch a
        // window with correct numbers around the wrong rows.
        for (const auto& row : out.Value().Rows) EXPECT_EQ(row.Value, 1000 - row.Position);
    }

    // Small boards and players with no score.
    const auto lone = Login("lone");
    // A player with no score on the board has no place to centre on; the call succeeds with no
    // rows.
    auto none = mService->GetLeaderboardAroundPlayer(lone.SessionTicket, {board, 10});
    ASSERT_TRUE(none.Ok());
    EXPECT_TRUE(none.Value().Rows.empty());
    // On a board of two, a request for ten rows gives both players and no padding.
    SetScore(lone.SessionTicket, "small", 1);
    SetScore(players[0].SessionTicket, "small", 2);
    auto small = mService->GetLeaderboardAroundPlayer(lone.SessionTicket, {"small", 10});
    EXPECT_EQ(Positions(small.Value().Rows), (std::vector<int>{0, 1}));
}

TEST_P(BackendServiceTest, LeaderboardRequestsOutOfRangeAreRefused) {
    const auto a = Login("a");
    // The row count must lie between 1 and 100 and the start must not be negative. Both 0 and 101
    // are tried, so each bound is tested from outside.
    EXPECT_EQ(mService->GetLeaderboard(a.SessionTicket, {"b", 0, 0}).Error().Code, ErrorCode::InvalidRequest);
    EXPECT_EQ(mService->GetLeaderboard(a.SessionTicket, {"b", 0, 101}).Error().Code, ErrorCode::InvalidRequest);
    EXPECT_EQ(mService->GetLeaderboard(a.SessionTicket, {"b", -1, 3}).Error().Code, ErrorCode::InvalidRequest);
    EXPECT_EQ(mService->GetLeaderboard(a.SessionTicket, {"", 0, 3}).Error().Code, ErrorCode::InvalidRequest);
    EXPECT_EQ(mService->GetLeaderboardAroundPlayer(a.SessionTicket, {"b", 0}).Error().Code, ErrorCode::InvalidRequest);
    // The upper bound itself is accepted, and a board without posts is not an error.
    EXPECT_TRUE(mService->GetLeaderboard(a.SessionTicket, {"b", 0, 100}).Ok());
}

TEST_P(BackendServiceTest, QuotesAndSqlShapedTextAreStoredVerbatim) {
    const std::string evilId = "x'); DROP TABLE players; --";
    const std::string evilName = "'; DROP TABLE players;--";
    const std::string evilKey = "k\" OR 1=1; --";
    // The explicit length of 35 covers 30 characters, the zero byte and the four letters of
    // "tail". Without it the string would end at the zero byte and the test would not show that
    // values survive with one inside.
    const std::string evilValue = std::string("v'); DELETE FROM user_data; --\0tail", 35);
    const std::string evilStat = kEvilStatistic;

    const auto login = Login(evilId);
    ASSERT_TRUE(login.NewlyCreated);
    auto named = mService->UpdateDisplayName(login.SessionTicket, {evilName});
    ASSERT_TRUE(named.Ok()) << named.Error().Message;
    EXPECT_EQ(named.Value().DisplayName, evilName);
    ASSERT_TRUE(mService->UpdateUserData(login.SessionTicket, {{{evilKey, evilValue}}}).Ok());
    SetScore(login.SessionTicket, evilStat, 42);

    // From here on the text has to come back from the database, so damage done while storing it
    // cannot be hidden by a value still held in memory.
    Reopen();
    const auto again = Login(evilId);
    EXPECT_FALSE(again.NewlyCreated);
    EXPECT_EQ(again.PlayerId, login.PlayerId);
    EXPECT_EQ(mService->GetPlayerProfile(again.SessionTicket, {}).Value().DisplayName, evilName);
    EXPECT_EQ(mService->GetUserData(again.SessionTicket, {{evilKey}}).Value().Data.at(evilKey), evilValue);
    auto rows = Top(again.SessionTicket, evilStat, 0, 10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].DisplayName, evilName);
    EXPECT_TRUE(Login("someone-else").NewlyCreated);  // the tables are all still there
}

// Writes that arrive together share one commit; each stands or falls on its own.
class GroupCommitTest : public ::testing::TestWithParam<std::string> {
protected:
    // A storage kind that cannot be reached on this machine skips its tests here, before they try
    // to open it.
    void SetUp() override { VANTOREL_SKIP_UNAVAILABLE(GetParam()); }
    TempDatabase mTemp;
};

TEST_P(GroupCommitTest, WritesCommittedTogetherKeepEachOnesOutcome) {
    auto storage = MakeStorage(GetParam(), mTemp);
    ASSERT_TRUE(storage);
    constexpr int kWriters = 8;
    constexpr int kPosts = 40;
    std::vector<std::int64_t> rows;
    // One player more than there are writers is created; the last becomes the spare. Fifteen zeros
    // and one digit give a 16-character identifier, which holds as long as kWriters stays below
    // 10.
    for (int i = 0; i <= kWriters; ++i) {
        const std::string id = std::string(15, '0') + std::to_string(i);
        rows.push_back(storage->CreatePlayer("digest-" + std::to_string(i), id)->Row);
    }
    const std::int64_t spare = rows.back();
    rows.pop_back();
    // Several threads add to these counters, so they are atomic; they are read after the threads
    // are joined.
    std::atomic<int> refused{0};
    std::atomic<int> lost{0};  // sound posts that failed with a failing one
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t)
        threads.emplace_back([&, t] {
            for (int k = 1; k <= kPosts; ++k) {
                // The exception has to be caught inside the thread, because one that escapes a
                // std::thread ends the whole process.
                try {
                    // Each writer has its own range: writer 3 posts 3001 to 3040. Its values keep
                    // rising, so every post changes the row and has something to commit, and the
                    // ranges do not overlap, which makes the final order certain whatever the
                    // timing.
                    storage->UpdateStatistics(rows[t], {{"b", t * 1000 + k}}, 10);
                } catch (const StorageError&) {
                    ++lost;
                }
            }
        });
    // Posts that fail among them: for a player that does not exist, and one whose
    // name no statement takes (bytes that are not text), which fails the statement itself.
    const auto failing = [&](std::int64_t row, const std::string& name) {
        for (int k = 0; k < kPosts; ++k) {
            try {
                storage->UpdateStatistics(row, {{name, 5 + k}}, 10);
            } catch (const StorageError&) {
                ++refused;
            }
        }
    };
    // No player was created with this row number, so each of these posts has to fail on its own
    // while the writers' posts go through.
    threads.emplace_back([&] { failing(spare + 1000, "b"); });
    const bool bytesFail = GetParam() == "postgresql";  // SQLite keeps any bytes
    if (bytesFail) threads.emplace_back([&] { failing(spare, "b\xff"); });
    for (auto& thread : threads) thread.join();
    // Every failing post must report its own error: 40 from the unknown player, and another 40
    // where the bytes that are not text are refused.
    EXPECT_EQ(refused, bytesFail ? 2 * kPosts : kPosts);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(storage->BoardSize("b"), kWriters);
    const auto board = storage->ReadBoard("b", 0, 20);
    ASSERT_EQ(board.size(), static_cast<std::size_t>(kWriters));
    for (int t = 0; t < kWriters; ++t) {
        // The highest range ends on top: writer 7 finishes with 7040 at place 0 and writer 0 with
        // 40 at place 7, hence the index counted from the end.
        const auto& row = board[static_cast<std::size_t>(kWriters - 1 - t)];
        EXPECT_EQ(row.Value, t * 1000 + kPosts);
        EXPECT_EQ(storage->PlaceOf("b", rows[t])->Position, kWriters - 1 - t);
    }
    // The spare player exists but never has a successful post, so nothing of a refused statement
    // may remain under its row.
    EXPECT_TRUE(storage->GetStatistics(spare, {}).empty());
}

// Posts of one player that share groups keep its best; a
// post over the per-player limit changes nothing and leaves the group's others.
TEST_P(GroupCommitTest, APlayersPostsInOneGroupKeepItsBestAndOneOverTheLimitChangesNothing) {
    auto storage = MakeStorage(GetParam(), mTemp);
    ASSERT_TRUE(storage);
    const std::int64_t a = storage->CreatePlayer("digest-a", std::string(15, '0') + "a")->Row;
    const std::int64_t b = storage->CreatePlayer("digest-b", std::string(15, '0') + "b")->Row;
    std::vector<std::thread> threads;
    std::atomic<int> overQuota{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int k = 1; k <= 30; ++k) {
                // Threads with an odd t post for a and those with an even t for b, so three
                // threads compete to raise the same row. The last argument allows two statistics
                // per player.
                storage->UpdateStatistics(t % 2 ? a : b, {{"b", 10 * k + t}}, 2);
                // This post names three statistics against a limit of two, so it is over the limit
                // whether or not a already has "b". The expected count of refusals is therefore
                // exact for every interleaving of the threads.
                if (storage->UpdateStatistics(a, {{"b", 1}, {"c" + std::to_string(t), 1}, {"d", 1}}, 2) ==
                    WriteOutcome::OverQuota)
                    ++overQuota;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(overQuota, 6 * 30);
    const auto board = storage->ReadBoard("b", 0, 5);
    ASSERT_EQ(board.size(), 2u);
    // The largest values come from the last round, where k is 30: 300 plus the highest t that
    // posts for the player, 5 for a and 4 for b.
    EXPECT_EQ(board[0].Value, 305);  // a's best (t = 5)
    EXPECT_EQ(board[1].Value, 304);  // b's (t = 4)
    // Only "b" is left for a: a refused post must not leave behind the part of it that would have
    // fitted.
    EXPECT_EQ(storage->GetStatistics(a, {}).size(), 1u);
    EXPECT_EQ(storage->BoardSize("b"), 2);
    EXPECT_EQ(storage->BoardSize("d"), 0);
}

// A post that raises nothing is answered from the committed values and changes
// nothing: not who reached a value first, and not the per-player limit.
TEST_P(GroupCommitTest, APostThatRaisesNothingChangesNothing) {
    auto storage = MakeStorage(GetParam(), mTemp);
    ASSERT_TRUE(storage);
    const std::int64_t a = storage->CreatePlayer("digest-a", std::string(15, '0') + "a")->Row;
    const std::int64_t b = storage->CreatePlayer("digest-b", std::string(15, '0') + "b")->Row;
    // The limit is one statistic, so from here on "b" fills the whole allowance of both players.
    ASSERT_EQ(storage->UpdateStatistics(a, {{"b", 100}}, 1), WriteOutcome::Done);
    ASSERT_EQ(storage->UpdateStatistics(b, {{"b", 100}}, 1), WriteOutcome::Done);
    EXPECT_EQ(storage->UpdateStatistics(a, {{"b", 100}}, 1), WriteOutcome::Done);
    // The same statistic appears twice in one post, and both values are below the stored 100, so
    // neither entry changes the row or counts as a further statistic.
    EXPECT_EQ(storage->UpdateStatistics(a, {{"b", 50}, {"b", 99}}, 1), WriteOutcome::Done);
    EXPECT_EQ(storage->PlaceOf("b", a)->Position, 0);  // still first to reach 100
    EXPECT_EQ(storage->PlaceOf("b", b)->Position, 1);
    // The lower "b" alone would pass, but "c" would be a second statistic, so the post is judged
    // as a whole and refused.
    EXPECT_EQ(storage->UpdateStatistics(a, {{"b", 50}, {"c", 1}}, 1), WriteOutcome::OverQuota);
    EXPECT_EQ(storage->BoardSize("c"), 0);
    // A real raise still counts at the full limit, because it adds no statistic, and 101 puts b
    // ahead of a.
    EXPECT_EQ(storage->UpdateStatistics(b, {{"b", 101}}, 1), WriteOutcome::Done);
    EXPECT_EQ(storage->PlaceOf("b", b)->Position, 0);
}

INSTANTIATE_TEST_SUITE_P(Storages, GroupCommitTest, ::testing::ValuesIn(StorageKinds()));

INSTANTIATE_TEST_SUITE_P(Storages, BackendServiceTest, ::testing::ValuesIn(StorageKinds()));
// These tests open the database file themselves, so they run for SQLite alone.
INSTANTIATE_TEST_SUITE_P(Sqlite, SqliteBackendTest, ::testing::Values(std::string("sqlite")));

}  // namespace
