// The vantorel-server program as a process: killed during a load of score posts
// it loses none that it answered; SIGTERM stops it cleanly; a database it cannot
// write stops its start, and a WAL file removed under it stops its writes.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include <sys/stat.h>

#include "ServerProcess.h"
#include "TempDatabase.h"
#include "contract/Wire.h"

namespace route = server::route;

using Json = nlohmann::json;

namespace {

struct Player {
    std::string Ticket;
    std::atomic<int> Acknowledged{0};
};

TEST(ServerProcessTest, EveryAnsweredScorePostSurvivesAKillDuringTheLoad) {
    TempDatabase temp;
    const int port = FreePort();
    constexpr int kPlayers = 6;
    std::vector<Player> players(kPlayers);
    {
        // As fast as it goes from one address: the request limits would end the load first.
        auto flags = PlainBoardFlags(temp.Folder());
        flags.push_back("--no-rate-limits");
        ServerProcess server(port, "sqlite:" + temp.File().string(), temp.Folder() / "server.log", flags);
        ASSERT_TRUE(server.WaitReady());
        std::vector<std::thread> load;
        std::atomic<int> answered{0};
        for (int p = 0; p < kPlayers; ++p)
            load.emplace_back([&, p] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(5, 0);
                players[p].Ticket = LoginTicket(port, "device-" + std::to_string(p));
                if (players[p].Ticket.empty()) return;
                const httplib::Headers auth = {{"Authorization", "Bearer " + players[p].Ticket}};
                for (int value = 1;; ++value) {
                    const Json post = {{"statistics", {{{"name", kPlainBoard}, {"value", value}}}}};
                    auto r = client.Post(route::MyStatistics, auth, post.dump(), "application/json");
                    if (!r) return;  // the server is gone
                    if (r->status != 200) return ADD_FAILURE() << "status " << r->status << " " << r->body;
                    players[p].Acknowledged = value;
                    ++answered;
                }
            });
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered < 200 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_GE(answered, 200);
        EXPECT_EQ(server.Signal(SIGKILL), -SIGKILL);
        for (auto& t : load) t.join();
    }
    ServerProcess again(port, "sqlite:" + temp.File().string(), temp.Folder() / "server.log");
    ASSERT_TRUE(again.WaitReady());
    httplib::Client client("127.0.0.1", port);
    for (int p = 0; p < kPlayers; ++p) {
        const std::string ticket = LoginTicket(port, "device-" + std::to_string(p));
        ASSERT_FALSE(ticket.empty());
        auto r = client.Get(route::MyStatistics + "?name=" + route::Encode(kPlainBoard), {{"Authorization", "Bearer " + ticket}});
        ASSERT_TRUE(r);
        const Json body = Json::parse(r->body);
        ASSERT_EQ(body["statistics"].size(), 1u) << r->body;
        // The post in flight at the kill may or may not be there; every answered one is.
        EXPECT_GE(body["statistics"][0]["value"].get<int>(), players[p].Acknowledged.load()) << "player " << p;
        EXPECT_LE(body["statistics"][0]["value"].get<int>(), players[p].Acknowledged.load() + 1) << "player " << p;
    }
    EXPECT_EQ(again.Signal(SIGTERM), 0);
    const std::string log = ReadText(temp.Folder() / "server.log");
    EXPECT_NE(log.find("\"event\":\"stopped\""), std::string::npos) << log;
}

TEST(ServerProcessTest, SigtermLetsTheRequestInFlightFinish) {
    TempDatabase temp;
    const int port = FreePort();
    ServerProcess server(port, "sqlite:" + temp.File().string(), temp.Folder() / "server.log");
    ASSERT_TRUE(server.WaitReady());
    const std::string ticket = LoginTicket(port, "device-x");
    // A slow request: a large batch of analytics is still being written while the signal comes.
    Json items = Json::array();
    for (int i = 0; i < 100; ++i) items.push_back({{"kind", "event"}, {"name", "hand_played"}});
    std::atomic<int> status{0};
    std::thread inFlight([&] {
        httplib::Client c("127.0.0.1", port);
        auto r = c.Post(route::Analytics, {{"Authorization", "Bearer " + ticket}}, Json{{"items", items}}.dump(),
                        "application/json");
        status = r ? r->status : -1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    inFlight.join();
    // Either answered before the stop, or refused at the door; never cut off half way.
    EXPECT_TRUE(status == 200 || status == -1) << status;
}

// The file and its folder are left readable only: the server must refuse to
// start rather than report healthy and fail every write. (As root, which writes
// anywhere, the server runs as the unprivileged user "nobody".)
TEST(ServerProcessTest, ADatabaseItCannotWriteStopsTheStart) {
    TempDatabase temp;
    const auto folder = temp.Folder() / "readonly";
    std::filesystem::create_directories(folder);
    const auto file = folder / "v.sqlite3";
    {
        const int port = FreePort();
        ServerProcess first(port, "sqlite:" + file.string(), temp.Folder() / "first.log");
        ASSERT_TRUE(first.WaitReady()) << ReadText(temp.Folder() / "first.log");
        ASSERT_EQ(first.Signal(SIGTERM), 0);
    }
    chmod(temp.Folder().c_str(), 0755);
    chmod(folder.c_str(), 0555);
    chmod(file.c_str(), 0444);
    std::vector<std::string> prefix;
    if (geteuid() == 0) prefix = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    const auto log = temp.Folder() / "second.log";
    ServerProcess second(FreePort(), "sqlite:" + file.string(), log, {}, {}, prefix);
    EXPECT_FALSE(second.WaitReady());
    EXPECT_NE(ReadText(log).find("\"event\":\"database_unavailable\""), std::string::npos) << ReadText(log);
    chmod(folder.c_str(), 0755);
}

// A WAL file deleted under the running server would lose every later commit
// at the next start: the server refuses writes from then on and says why.
TEST(ServerProcessTest, AWalFileRemovedUnderTheServerStopsItsWrites) {
    TempDatabase temp;
    const int port = FreePort();
    const auto log = temp.Folder() / "server.log";
    ServerProcess server(port, "sqlite:" + temp.File().string(), log, PlainBoardFlags(temp.Folder()));
    ASSERT_TRUE(server.WaitReady());
    const std::string ticket = LoginTicket(port, "device-wal-0123456789");
    httplib::Client client("127.0.0.1", port);
    auto post = [&](int value) {
        auto r = client.Post(route::MyStatistics, {{"Authorization", "Bearer " + ticket}},
                             Json{{"statistics", {{{"name", kPlainBoard}, {"value", value}}}}}.dump(),
                             "application/json");
        return r ? r->status : 0;
    };
    EXPECT_EQ(post(10), 200);
    std::filesystem::remove(temp.File().string() + "-wal");
    EXPECT_EQ(post(20), 500);
    EXPECT_EQ(post(30), 500);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    EXPECT_NE(ReadText(log).find("WAL file"), std::string::npos);
}

}  // namespace
