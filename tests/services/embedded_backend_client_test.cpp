/*
 * Runs EmbeddedBackendClient against a real database file in a temporary folder. A call returns at
 * once, a worker does it in the order given and posts the answer to the MainThread queue, and the
 * callback runs only when the test drains that queue, as a frame would. The tests therefore either
 * wait for answers to pile up without draining, or drain until a condition holds. The queue and
 * the data folder are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

#include "../server/TempDatabase.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "platform/embedded/EmbeddedBackendClient.h"
#include "tests/server/LoginId.h"

using namespace engine;

namespace {

// A login must carry this title: another one is refused with its own message, as the not-logged-in
// test shows.
constexpr const char* kTitle = server::BackendSettings::DefaultTitleId;

class EmbeddedBackendClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::Reset();
        // A client made with default settings puts its database in the data folder, so this keeps
        // it inside the temporary one.
        Paths::SetDataFolder(mTemp.Folder());
    }
    void TearDown() override {
        MainThread::Reset();
        Paths::Reset();
    }

    // Waits (without draining) until the worker has posted `count` answers.
    static void WaitForPosted(int count) {
        // The deadline ends a test whose answers do not come, and the steady clock is not moved by
        // changes to the system time. Since nothing is drained here, the caller can still check
        // that no callback has run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MainThread::Pending() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A fatal assertion in a helper leaves only the helper; the calling test records the
        // failure and goes on.
        ASSERT_GE(MainThread::Pending(), count);
    }
    // Frames until `done` holds.
    static void DrainUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is looked at before each drain and once more after the loop, so an answer
        // from the last drain still counts.
        while (!done() && std::chrono::steady_clock::now() < until) {
            MainThread::Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }

    TempDatabase mTemp;
};

TEST_F(EmbeddedBackendClientTest, AnswersArriveOnTheMainThreadAtALaterDrainInCallOrder) {
    auto settings = EmbeddedBackendClient::DefaultSettings();
    settings.TimedBoards.clear();  // a plain board, posted to directly
    EmbeddedBackendClient client(settings);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    // Failures go into the same list, so an unexpected error shows up with its text in the
    // comparison of the order.
    auto fail = [&](const BackendError& e) { order.push_back("error: " + e.ErrorMessage); };
    auto note = [&](std::string what) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        order.push_back(std::move(what));
    };

    LoginResult login;
    // The calls are made without waiting for one another. Those after the login need a logged-in
    // player, so they succeed only if the worker has finished the login before it takes them up.
    client.LoginWithCustomId(
        {kTitle, true, LoginId("device-1")}, [&](const LoginResult& r) { login = r, note("login"); }, fail);
    client.UpdateUserData(
        {{{"Credit", "100"}, {"HandPlayed", "3"}}}, [&](const EmptyResult&) { note("save"); }, fail);
    client.UpdatePlayerStatistics(
        {{{"Top 3 minutes", 40}}}, [&](const EmptyResult&) { note("stat"); }, fail);
    // The blanks around the name must be gone from the answer, which is noted as "name AnnLee123".
    client.UpdateUserTitleDisplayName(
        {"  AnnLee123 "}, [&](const UpdateDisplayNameResult& r) { note("name " + r.DisplayName); }, fail);
    GetUserDataResult data;
    client.GetUserData(
        {{"Credit", "HandPlayed", "LastFreeSpin"}}, [&](const GetUserDataResult& r) { data = r, note("load"); }, fail);
    GetLeaderboardResult board;
    client.GetLeaderboardAroundPlayer(
        {"Top 3 minutes", 10}, [&](const GetLeaderboardResult& r) { board = r, note("around"); }, fail);

    WaitForPosted(6);
    EXPECT_TRUE(order.empty());  // nothing runs before the frame drains the queue
    // A single drain runs all the waiting callbacks and returns how many there were.
    EXPECT_EQ(MainThread::Drain(), 6);
    EXPECT_EQ(order, (std::vector<std::string>{"login", "save", "stat", "name AnnLee123", "load", "around"}));

    EXPECT_TRUE(login.NewlyCreated);
    EXPECT_FALSE(login.PlayerId.empty());
    // Three keys were asked for, but LastFreeSpin was not saved: it is left out of the answer,
    // which is not an error.
    ASSERT_EQ(data.Data.size(), 2u);
    EXPECT_EQ(data.Data["Credit"], "100");
    // Ten rows were asked for, yet just one player has a value, so one row comes back; positions
    // count from 0.
    ASSERT_EQ(board.Rows.size(), 1u);
    EXPECT_EQ(board.Rows[0].Position, 0);
    EXPECT_EQ(board.Rows[0].Value, 40);
    EXPECT_EQ(board.Rows[0].DisplayName, "AnnLee123");
    EXPECT_EQ(board.Rows[0].PlayerId, login.PlayerId);
    EXPECT_TRUE(std::filesystem::exists(mTemp.Folder() / EmbeddedBackendClient::DatabaseFileName));
}

TEST_F(EmbeddedBackendClientTest, CallsBeforeALoginFailWithNotLoggedIn) {
    EmbeddedBackendClient client;
    std::vector<std::string> errors;
    auto fail = [&](const BackendError& e) { errors.push_back(e.ErrorMessage); };
    client.GetUserData(
        {{"Credit"}}, [](const GetUserDataResult&) { ADD_FAILURE(); }, fail);
    client.UpdatePlayerStatistics(
        {{{"Top 3 minutes", 1}}}, [](const EmptyResult&) { ADD_FAILURE(); }, fail);
    client.GetLeaderboard(
        {"Top 3 minutes", 0, 3}, [](const GetLeaderboardResult&) { ADD_FAILURE(); }, fail);
    // The wrong title is reported as such, not as a missing login, and its message must stand
    // fourth, in the place of its call.
    client.LoginWithCustomId(
        {"another-title", true, "d"}, [](const LoginResult&) { ADD_FAILURE(); }, fail);
    client.UpdateUserTitleDisplayName(
        {"Ann"}, [](const UpdateDisplayNameResult&) { ADD_FAILURE(); }, fail);
    DrainUntil([&] { return errors.size() == 5; });
    EXPECT_EQ(errors, (std::vector<std::string>{"Not logged in", "Not logged in", "Not logged in",
                                                "The title identifier does not match this backend", "Not logged in"}));
}

TEST_F(EmbeddedBackendClientTest, QueuedCallsFinishBeforeTheClientCloses) {
    {
        EmbeddedBackendClient client;
        // Either callback may be null. Nothing is waited for here, so the save may still be queued
        // when the block ends, and the client's destructor has to let it finish.
        client.LoginWithCustomId({kTitle, true, LoginId("device-1")}, nullptr, nullptr);
        client.UpdateUserData({{{"Credit", "321"}}}, nullptr, nullptr);
    }  // quitting right after a save keeps it
    MainThread::Reset();

    EmbeddedBackendClient client;
    // Starts as true so that only the login's answer can make the check below pass.
    bool newly = true;
    std::string credit;
    client.LoginWithCustomId(
        {kTitle, true, LoginId("device-1")}, [&](const LoginResult& r) { newly = r.NewlyCreated; }, nullptr);
    client.GetUserData(
        {{"Credit"}}, [&](const GetUserDataResult& r) { credit = r.Data.at("Credit"); }, nullptr);
    // The load was queued after the login, so once its answer has run, the login's has too.
    DrainUntil([&] { return !credit.empty(); });
    EXPECT_FALSE(newly);
    EXPECT_EQ(credit, "321");
}

TEST_F(EmbeddedBackendClientTest, ADatabaseThatCannotOpenAnswersEveryCallWithTheReason) {
    // A path that runs through a regular file cannot be opened whatever rights the test runs with,
    // which a read-only folder would not ensure.
    std::ofstream(mTemp.Folder() / "blocker") << "a file where a folder should be";
    server::BackendSettings settings = EmbeddedBackendClient::DefaultSettings();
    settings.DatabasePath = mTemp.Folder() / "blocker" / "backend.sqlite3";
    // Made before the client, so that a line logged during construction is caught as well.
    LogCapture log;
    EmbeddedBackendClient client(settings);
    std::vector<std::string> errors;
    auto fail = [&](const BackendError& e) { errors.push_back(e.ErrorMessage); };
    client.LoginWithCustomId({kTitle, true, LoginId("d")}, nullptr, fail);
    // No login has succeeded, yet the answer must be the reason the database did not open, not
    // "Not logged in".
    client.GetUserData({}, nullptr, fail);
    DrainUntil([&] { return errors.size() == 2; });
    // rfind with position 0 tests for a prefix; the reason that follows is left open but must be
    // the same for both calls.
    for (const auto& e : errors) EXPECT_EQ(e.rfind("The embedded game backend is not available: ", 0), 0u) << e;
    EXPECT_EQ(errors[0], errors[1]);
    EXPECT_EQ(log.Lines().size(), 1u);  // said once in the log
}

// A damaged copy (it only mirrors the local settings) is moved aside and a new one
// started, so logins work again; a healthy file is left as it is.
TEST_F(EmbeddedBackendClientTest, ADamagedDatabaseIsMovedAsideAndStartedAgain) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        bool movedAside;
    };
    const Case cases[] = {
        {"not a database", [](const auto& f) { std::ofstream(f, std::ios::binary) << std::string(8192, 'x'); }, true},
        {"pages overwritten",
         [](const auto& f) {
             // Opening for both reading and writing keeps the existing content. Bytes 4096 to 8191
             // are replaced and the first 4096, which hold the SQLite header, stay, so the file
             // still looks like a database at its start.
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(4096);
             io << std::string(4096, '\x5a');
         },
         true},
        {"healthy", [](const auto&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainThread::Reset();
        const auto file = mTemp.Folder() / EmbeddedBackendClient::DatabaseFileName;
        // Copies moved aside by an earlier case would otherwise be counted again: the healthy case
        // would find two instead of none.
        for (const auto& e : std::filesystem::directory_iterator(mTemp.Folder())) std::filesystem::remove(e.path());
        {
            // The inner block closes this client first, so the damage is done to a finished file
            // that nobody holds open.
            EmbeddedBackendClient client;
            client.LoginWithCustomId({kTitle, true, LoginId("device-1")}, nullptr, nullptr);
            client.UpdateUserData({{{"Credit", "321"}}}, nullptr, nullptr);
        }
        MainThread::Reset();
        c.damage(file);
        EmbeddedBackendClient client;
        bool loggedIn = false;
        std::string error;
        client.LoginWithCustomId(
            {kTitle, true, LoginId("device-1")}, [&](const LoginResult&) { loggedIn = true; },
            [&](const BackendError& e) { error = e.ErrorMessage; });
        // Stops on an error too, so a failed login is reported with its message instead of after
        // the full wait.
        DrainUntil([&] { return loggedIn || !error.empty(); });
        EXPECT_TRUE(loggedIn) << error;
        int aside = 0;
        for (const auto& e : std::filesystem::directory_iterator(mTemp.Folder()))
            aside += e.path().filename().string().starts_with("backend.sqlite3.corrupt-") ? 1 : 0;
        EXPECT_EQ(aside, c.movedAside ? 1 : 0);
    }
}

}  // namespace
