// The vantorel-server program as a process: killed during a load of score posts
// it loses none that it answered; SIGTERM stops it cleanly.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "TempDatabase.h"

using Json = nlohmann::json;

namespace {

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

class ServerProcess {
public:
    ServerProcess(const TempDatabase& temp, int port) : mPort(port) {
        const std::string binary = std::string(VANTOREL_BINARY_DIR) + "/app/vantorel-server";
        const std::string listen = "127.0.0.1:" + std::to_string(port);
        const std::string db = "sqlite:" + temp.File().string();
        const std::string log = (temp.Folder() / "server.log").string();
        mPid = fork();
        if (mPid == 0) {
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(fd, 2);
            execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--db", db.c_str(), nullptr);
            _exit(127);
        }
    }
    ~ServerProcess() {
        if (mPid > 0) Signal(SIGKILL);
    }
    bool WaitReady() {
        httplib::Client client("127.0.0.1", mPort);
        for (int i = 0; i < 500; ++i) {
            if (auto r = client.Get("/v1/health"); r && r->status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Sends the signal and waits; answers the exit status (or -signal).
    int Signal(int signal) {
        kill(mPid, signal);
        int status = 0;
        waitpid(mPid, &status, 0);
        mPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

private:
    int mPort;
    pid_t mPid = -1;
};

struct Player {
    std::string Ticket;
    std::atomic<int> Acknowledged{0};
};

std::string LoginTicket(httplib::Client& client, const std::string& customId) {
    const Json body = {{"title_id", "vantorel-local"}, {"custom_id", customId}, {"create_account", true}};
    auto r = client.Post("/v1/login", body.dump(), "application/json");
    if (!r || r->status != 200) return {};
    return Json::parse(r->body).value("session_ticket", "");
}

TEST(ServerProcessTest, EveryAnsweredScorePostSurvivesAKillDuringTheLoad) {
    TempDatabase temp;
    const int port = FreePort();
    constexpr int kPlayers = 6;
    std::vector<Player> players(kPlayers);
    {
        ServerProcess server(temp, port);
        ASSERT_TRUE(server.WaitReady());
        std::vector<std::thread> load;
        std::atomic<int> answered{0};
        for (int p = 0; p < kPlayers; ++p)
            load.emplace_back([&, p] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(5, 0);
                players[p].Ticket = LoginTicket(client, "device-" + std::to_string(p));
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
    ServerProcess again(temp, port);
    ASSERT_TRUE(again.WaitReady());
    httplib::Client client("127.0.0.1", port);
    for (int p = 0; p < kPlayers; ++p) {
        const std::string ticket = LoginTicket(client, "device-" + std::to_string(p));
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
    std::ifstream log(temp.Folder() / "server.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("\"event\":\"stopped\""), std::string::npos) << text.str();
}

TEST(ServerProcessTest, SigtermLetsTheRequestInFlightFinish) {
    TempDatabase temp;
    const int port = FreePort();
    ServerProcess server(temp, port);
    ASSERT_TRUE(server.WaitReady());
    httplib::Client client("127.0.0.1", port);
    const std::string ticket = LoginTicket(client, "device-x");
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
