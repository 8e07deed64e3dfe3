// A timed game through the real client, headless, against a vantorel-server
// process that is stopped once the game has started and started again after it
// ended: the record waits on disk while the result popup says so, and reaches
// the board once when the server is back. The server's board lasts 10 s, which
// the table takes from the game's start.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/ChildProcess.h"
#include "tests/server/ServerProcess.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Polls until `done` holds or `limit` passes.
template <class Condition>
bool Within(std::chrono::seconds limit, Condition done) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The lines of the log with every one of the texts.
int LinesWith(const std::string& log, std::initializer_list<const char*> texts) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        bool all = true;
        for (const char* t : texts) all = all && line.find(t) != std::string::npos;
        n += all;
    }
    return n;
}

TEST(OfflineRecordTest, AGameEndedWhileTheServerIsDownReachesTheBoardOnceItIsBack) {
    const fs::path dir = fs::temp_directory_path() / ("vantorel-offline-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    ::setenv("VANTOREL_DATA_DIR", (dir / "data").c_str(), 1);
    ::setenv("VANTOREL_ASSETS_DIR", VANTOREL_ASSETS_DIR, 1);
    std::ofstream(dir / "server.json") << R"({"timed_boards": {"Top 3 minutes": 10}})";
    const std::string db = "sqlite:" + (dir / "server.sqlite3").string();
    const std::vector<std::string> flags = {"--config", (dir / "server.json").string()};
    const int port = FreePort();

    // Deal and draw every 0.8 s of real time (the table's pace allows it) until
    // the game is over, then wait for the server's return with the popup open.
    const fs::path storage = dir / "storage.json";
    {
        std::ofstream script(dir / "play.script");
        script << "storage " << storage.string() << "\nservice backend server http://127.0.0.1:" << port
               << "\nstart\nframes 5\nclick CloseButton\nsettle\nclick LoadThreeMinutesGame\nsettle\n"
                  "expect GameTypeText \"3 Minutes\"\n";
        for (int i = 0; i < 16; ++i) script << "try click DealButton\nsleep 0.8\n";
        script << "sleep 1\ntext RankLine\nsleep 6\nsettle\ntext RankLine\ntext Score\n";
    }

    auto first = std::make_unique<ServerProcess>(port, db, dir / "first.log", flags);
    ASSERT_TRUE(first->WaitReady()) << ReadText(dir / "first.log");
    ChildProcess game({"--headless", "--script", (dir / "play.script").string()}, dir / "out", dir / "err");
    ASSERT_TRUE(game.Started());

    // The game has started at the server: the server goes away.
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] {
        return LinesWith(ReadText(dir / "first.log"), {"\"path\":\"/v1/timed-games\"", "\"status\":200"}) == 1;
    })) << ReadText(dir / "first.log");
    EXPECT_EQ(first->Signal(SIGTERM), 0);
    first.reset();

    // The game ends offline: its record is on disk.
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return ReadText(storage).find("game_id") != std::string::npos; }))
        << ReadText(dir / "err");
    ServerProcess second(port, db, dir / "second.log", flags);
    ASSERT_TRUE(second.WaitReady()) << ReadText(dir / "second.log");

    int status = 0;
    ASSERT_TRUE(game.WaitFor(std::chrono::seconds(60), status));
    const std::string out = ReadText(dir / "out");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << ReadText(dir / "err");
    // The labels the script printed, without the refused clicks once the game was over.
    std::vector<std::string> texts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("error: ", 0) != 0) texts.push_back(line);
    ASSERT_EQ(texts.size(), 3u) << out;
    const std::string offline = texts[0], sent = texts[1], score = texts[2];
    EXPECT_EQ(offline, "Offline — your score will be sent when you are back online");
    EXPECT_EQ(sent, "Back online: your score " + score + " was sent to the board");

    // On the board once, with the popup's score; nothing left on disk.
    const std::string viewer = LoginTicket(port, LoginId("offline-record-viewer"));
    const auto board = Call(port, "GET", route::Leaderboard.With("Top 3 minutes") + "?start=0&count=10", viewer);
    ASSERT_EQ(board.Status, 200);
    ASSERT_EQ(board.Body["rows"].size(), 1u) << board.Body.dump();
    EXPECT_EQ(std::to_string(board.Body["rows"][0].value("value", -1)), score);
    EXPECT_EQ(LinesWith(ReadText(dir / "second.log"), {"/record\"", "\"status\":200"}), 1);
    EXPECT_EQ(ReadText(storage).find("game_id"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
