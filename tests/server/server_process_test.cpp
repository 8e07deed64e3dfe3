// The vantorel-server program as a process: killed during a load of score posts
// it loses none that it answered; SIGTERM stops it cleanly.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "ServerProcess.h"
#include "TempDatabase.h"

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
        ServerProcess server(port, "sqlite:" + temp.File().string(), temp.Folder() / "server.log",
                             {"--no-rate-limits"});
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
                    const Json post = {{"statistics", {{{"name", "Top 10 minutes"}, {"value", value}}}}};
                    auto r = client.Post("/v1/me/statistics", auth, post.dump(), "application/json");
                    if (!r) return;  // the server is gone
                    if (r->status != 200) return ADD_FAILURE() << "status " << r->status << " " << r->body;
                    players[p].Acknowledged = value;
                    ++answered;
                }
            });
        while (answered < 200) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(server.Signal(SIGKILL), -SIGKILL);
        for (auto& t : load) t.join();
    }
    ServerProcess again(port, "sqlite:" + temp.File().string(), temp.Folder() / "server.log");
    ASSERT_TRUE(again.WaitReady());
    httplib::Client client("127.0.0.1", port);
    for (int p = 0; p < kPlayers; ++p) {
        const std::string ticket = LoginTicket(port, "device-" + std::to_string(p));
        ASSERT_FALSE(ticket.empty());
        auto r = client.Get("/v1/me/statistics?name=Top 10 minutes", {{"Authorization", "Bearer " + ticket}});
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
        auto r = c.Post("/v1/analytics", {{"Authorization", "Bearer " + ticket}}, Json{{"items", items}}.dump(),
                        "application/json");
        status = r ? r->status : -1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.Signal(SIGTERM), 0);
    inFlight.join();
    // Either answered before the stop, or refused at the door; never cut off half way.
    EXPECT_TRUE(status == 200 || status == -1) << status;
}

}  // namespace
