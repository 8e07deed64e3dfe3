// Two vantorel-server processes on one PostgreSQL database behave as one
// backend over HTTP: tickets, purchase claims, remote values and boards. And a
// server whose database goes away answers 503 promptly, then recovers by itself.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "ReceiptKeys.h"
#include "ServerProcess.h"
#include "StorageKinds.h"
#include "contract/Wire.h"
#include "server/PgConnection.h"

namespace route = server::route;

using Json = nlohmann::json;

namespace {

constexpr const char* kToken = "operator-token-for-the-tests-0123456789";
const std::string kBoard = kPlainBoard;
const std::string kBoardPath = route::Leaderboard.With(kBoard);

void WriteSecret(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text << "\n";
    chmod(file.c_str(), 0600);
}

std::string Receipt(const std::string& token) {
    return R"({"orderId":"GPA.77","packageName":"org.vantorel.trainer","productId":"standard_4.99",)"
           R"("purchaseTime":1766476800000,"purchaseState":0,"purchaseToken":")" +
           token + R"("})";
}

class MultiProcessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sKey = EVP_RSA_gen(2048); }
    static void TearDownTestSuite() { EVP_PKEY_free(sKey); }

    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE("postgresql");
        const std::string url = *TestPostgres();
        // The test's own schema, chosen for the servers by libpq's PGOPTIONS.
        { server::PgConnection create(url, mTemp.Schema()); }
        mTemp.OnCleanup([url, schema = mTemp.Schema()] {
            try {
                server::PostgresStorage::DropSchema(url, schema);
            } catch (const std::exception&) {}
        });
        WriteSecret(mTemp.Folder() / "operator-token", kToken);
        WriteSecret(mTemp.Folder() / "receipt-key", PublicKeyBase64(sKey));
        std::vector<std::string> flags = {"--operator-token-file",
                                          (mTemp.Folder() / "operator-token").string(),
                                          "--receipt-key",
                                          (mTemp.Folder() / "receipt-key").string(),
                                          "--threads",
                                          "8"};
        for (const auto& flag : PlainBoardFlags(mTemp.Folder())) flags.push_back(flag);
        const std::vector<std::pair<std::string, std::string>> env = {{"PGOPTIONS", "-csearch_path=" + mTemp.Schema()}};
        const int portA = FreePort();
        int portB = FreePort();
        while (portB == portA) portB = FreePort();
        // Started together: the first migration is shared between them.
        mA = std::make_unique<ServerProcess>(portA, url, mTemp.Folder() / "a.log", flags, env);
        mB = std::make_unique<ServerProcess>(portB, url, mTemp.Folder() / "b.log", flags, env);
        ASSERT_TRUE(mA->WaitReady()) << ReadText(mTemp.Folder() / "a.log");
        ASSERT_TRUE(mB->WaitReady()) << ReadText(mTemp.Folder() / "b.log");
        A = mA->Port();
        B = mB->Port();
    }
    void TearDown() override {
        mA.reset();
        mB.reset();
    }

    static EVP_PKEY* sKey;
    TempDatabase mTemp;
    std::unique_ptr<ServerProcess> mA, mB;
    int A = 0, B = 0;
};
EVP_PKEY* MultiProcessTest::sKey = nullptr;

TEST_F(MultiProcessTest, ATicketFromOneIsHonouredByTheOtherUntilItEndsOnEither) {
    std::string player;
    const std::string ticket = LoginTicket(A, "device-1", &player);
    ASSERT_FALSE(ticket.empty());
    auto profile = Call(B, "GET", route::MyProfile, ticket);
    ASSERT_EQ(profile.Status, 200) << profile.Body.dump();
    EXPECT_EQ(profile.Body["player_id"], player);
    ASSERT_EQ(Call(B, "PUT", route::MyDisplayName, ticket, Json{{"display_name", "AnnLee123"}}).Status, 200);
    EXPECT_EQ(Call(A, "GET", route::PlayerProfile.With(player), ticket).Body.value("display_name", ""), "AnnLee123");

    // A logout through B ends the ticket for A too.
    ASSERT_EQ(Call(B, "POST", route::Logout, ticket, Json::object()).Status, 200);
    auto after = Call(A, "GET", route::MyProfile, ticket);
    EXPECT_EQ(after.Status, 401);
    EXPECT_EQ(after.Code(), "not_authenticated");

    // The operator's revocation through A ends the tickets issued by both.
    const std::string fromA = LoginTicket(A, "device-1");
    const std::string fromB = LoginTicket(B, "device-1");
    ASSERT_EQ(Call(B, "GET", route::MyProfile, fromA).Status, 200);
    ASSERT_EQ(Call(A, "GET", route::MyProfile, fromB).Status, 200);
    auto revoked = Call(A, "POST", route::OperatorRevokeSessions.With(player), kToken, Json::object());
    ASSERT_EQ(revoked.Status, 200) << revoked.Body.dump();
    EXPECT_EQ(revoked.Body["ended"], 2);
    for (int port : {A, B})
        for (const auto& t : {fromA, fromB}) EXPECT_EQ(Call(port, "GET", route::MyProfile, t).Status, 401);
}

TEST_F(MultiProcessTest, ASignedReceiptRacedAtBothProcessesIsRecordedOnce) {
    constexpr int kRacers = 6;  // alternately at A and B, each a player of its own
    std::vector<std::string> tickets;
    for (int i = 0; i < kRacers; ++i) tickets.push_back(LoginTicket(i % 2 ? B : A, "buyer-" + std::to_string(i)));
    for (const auto& t : tickets) ASSERT_FALSE(t.empty());
    for (int round = 0; round < 4; ++round) {
        const std::string receipt = Receipt("raced-token-" + std::to_string(round));
        const Json body = {
            {"currency_code", "EUR"}, {"price", 499}, {"receipt", receipt}, {"signature", SignSha1(sKey, receipt)}};
        std::vector<Answer> answers(kRacers);
        std::latch go(kRacers);
        std::vector<std::thread> racers;
        for (int i = 0; i < kRacers; ++i)
            racers.emplace_back([&, i] {
                go.arrive_and_wait();
                answers[i] = Call(i % 2 ? B : A, "POST", route::GooglePlayPurchases, tickets[i], body);
            });
        for (auto& t : racers) t.join();
        int recorded = 0;
        for (const auto& a : answers) {
            if (a.Status == 200) {
                EXPECT_EQ(a.Body["status"], "recorded");
                ++recorded;
            } else {
                EXPECT_EQ(a.Status, 409) << a.Body.dump();
                EXPECT_EQ(a.Code(), "already_recorded");
            }
        }
        EXPECT_EQ(recorded, 1) << "round " << round;
    }
}

TEST_F(MultiProcessTest, RemoteValuesPublishedThroughOneAreServedByTheOtherAtItsNextFetch) {
    const std::string ticket = LoginTicket(A, "reader");
    const auto before = Call(B, "GET", route::RemoteValues, ticket);
    ASSERT_EQ(before.Status, 200);
    const std::int64_t version = before.Body["version"];
    const Json first = {{"starting_coins", {{"type", "double"}, {"value", 250}}}};
    auto put = Call(A, "PUT", route::OperatorRemoteValues, kToken, Json{{"values", first}});
    ASSERT_EQ(put.Status, 200) << put.Body.dump();
    EXPECT_EQ(put.Body["version"], version + 1);
    auto served = Call(B, "GET", route::RemoteValues, ticket);
    EXPECT_EQ(served.Body["version"], version + 1);
    EXPECT_EQ(served.Body["values"], first);

    // A whole new set through B replaces it for A.
    const Json second = {{"allow_free_spins", {{"type", "bool"}, {"value", true}}}};
    ASSERT_EQ(Call(B, "PUT", route::OperatorRemoteValues, kToken, Json{{"values", second}}).Status, 200);
    served = Call(A, "GET", route::RemoteValues, ticket);
    EXPECT_EQ(served.Body["version"], version + 2);
    EXPECT_EQ(served.Body["values"], second);
}

// A server killed during a load of score posts loses none that it answered:
// each post is answered only after the commit of the group that held it.
TEST_F(MultiProcessTest, EveryAnsweredScorePostSurvivesAKillOfItsServer) {
    constexpr int kPlayers = 6;
    std::vector<std::string> tickets(kPlayers);
    for (int p = 0; p < kPlayers; ++p) {
        tickets[p] = LoginTicket(A, "killed-" + std::to_string(p));
        ASSERT_FALSE(tickets[p].empty());
    }
    std::vector<std::atomic<int>> acknowledged(kPlayers);
    std::atomic<int> answered{0};
    std::vector<std::thread> load;
    for (int p = 0; p < kPlayers; ++p)
        load.emplace_back([&, p] {
            for (int value = 1; value < 100000; ++value) {
                const Json post = {{"statistics", {{{"name", kBoard}, {"value", value}}}}};
                const auto a = Call(A, "POST", route::MyStatistics, tickets[p], post, 5);
                if (a.Status == 0) return;  // the server is gone
                if (a.Status == 429) {      // the address's request limit: the same value again
                    --value;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    continue;
                }
                if (a.Status != 200) return ADD_FAILURE() << a.Status << " " << a.Body.dump();
                acknowledged[p] = value;
                ++answered;
            }
        });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (answered < 200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(answered, 200);
    EXPECT_EQ(mA->Signal(SIGKILL), -SIGKILL);
    for (auto& t : load) t.join();
    // The other process reads the database: every answered post is there; the one
    // in flight at the kill may be too.
    for (int p = 0; p < kPlayers; ++p) {
        const auto a = Call(B, "GET", route::MyStatistics + "?name=" + route::Encode(kBoard), tickets[p]);
        ASSERT_EQ(a.Status, 200);
        ASSERT_EQ(a.Body["statistics"].size(), 1u) << a.Body.dump();
        const int stored = a.Body["statistics"][0]["value"].get<int>();
        EXPECT_GE(stored, acknowledged[p].load()) << "player " << p;
        EXPECT_LE(stored, acknowledged[p].load() + 1) << "player " << p;
    }
}

TEST_F(MultiProcessTest, ScorePostsThroughBothGiveOneBoard) {
    constexpr int kPlayers = 12;
    std::vector<std::string> tickets(kPlayers), ids(kPlayers);
    for (int p = 0; p < kPlayers; ++p) {
        tickets[p] = LoginTicket(p % 2 ? B : A, "scorer-" + std::to_string(p), &ids[p]);
        ASSERT_FALSE(tickets[p].empty());
    }
    // Concurrent posts alternating between the processes, values with ties.
    std::vector<int> best(kPlayers, 0);
    std::vector<std::thread> posters;
    for (int p = 0; p < kPlayers; ++p)
        posters.emplace_back([&, p] {
            std::mt19937 random(static_cast<unsigned>(p));
            for (int i = 0; i < 6; ++i) {
                const int value = 1 + static_cast<int>(random() % 20);
                const Json post = {{"statistics", {{{"name", kBoard}, {"value", value}}}}};
                const auto a = Call((p + i) % 2 ? B : A, "POST", route::MyStatistics, tickets[p], post);
                if (a.Status != 200) return ADD_FAILURE() << a.Status << " " << a.Body.dump();
                best[p] = std::max(best[p], value);
            }
        });
    for (auto& t : posters) t.join();
    // Then equal values one after another through alternate processes: the
    // first to reach it ranks higher, and sending it again keeps the place.
    for (int p : {5, 2, 9}) {
        const Json post = {{"statistics", {{{"name", kBoard}, {"value", 100}}}}};
        ASSERT_EQ(Call(p % 2 ? A : B, "POST", route::MyStatistics, tickets[p], post).Status, 200);
        best[p] = 100;
    }
    ASSERT_EQ(
        Call(A, "POST", route::MyStatistics, tickets[5], Json{{"statistics", {{{"name", kBoard}, {"value", 100}}}}})
            .Status,
        200);

    // Each process's boards hear of the other's posts by a notice: the board is
    // read again until both agree (a post that raises nothing writes nothing,
    // so the last one makes no wait of its own).
    auto fromA = Call(A, "GET", kBoardPath + "?start=0&count=100", tickets[0]);
    auto fromB = Call(B, "GET", kBoardPath + "?start=0&count=100", tickets[1]);
    for (int tries = 0; tries < 500 && fromA.Body != fromB.Body; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fromA = Call(A, "GET", kBoardPath + "?start=0&count=100", tickets[0]);
        fromB = Call(B, "GET", kBoardPath + "?start=0&count=100", tickets[1]);
    }
    ASSERT_EQ(fromA.Status, 200);
    EXPECT_EQ(fromA.Body, fromB.Body);
    const auto& rows = fromA.Body["rows"];
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kPlayers));
    std::vector<int> expected = best;
    std::sort(expected.rbegin(), expected.rend());
    std::map<std::string, int> position;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["position"], static_cast<int>(i));
        EXPECT_EQ(rows[i]["value"], expected[i]);
        position[rows[i]["player_id"]] = static_cast<int>(i);
    }
    EXPECT_EQ(rows[0]["player_id"], ids[5]);
    EXPECT_EQ(rows[1]["player_id"], ids[2]);
    EXPECT_EQ(rows[2]["player_id"], ids[9]);
    // Each player's window, asked of the process it did not log in on, has it in its place.
    for (int p = 0; p < kPlayers; ++p) {
        const auto around = Call(p % 2 ? A : B, "GET", kBoardPath + "/around-me?count=1", tickets[p]);
        ASSERT_EQ(around.Status, 200);
        ASSERT_EQ(around.Body["rows"].size(), 1u);
        EXPECT_EQ(around.Body["rows"][0]["player_id"], ids[p]);
        EXPECT_EQ(around.Body["rows"][0]["position"], position[ids[p]]);
        EXPECT_EQ(around.Body["rows"][0]["value"], best[p]);
    }
}

// A private throwaway cluster (scripts/pg_test_cluster.sh) that the test may
// stop, freeze and start again without touching the shared test server.
class PrivateCluster {
public:
    PrivateCluster() {
        const std::string out = Run("start");
        for (const char* name : {"VANTOREL_TEST_PG_DIR", "PGPASSFILE", "VANTOREL_TEST_PG"}) {
            const std::string key = std::string("export ") + name + "='";
            const auto at = out.find(key);
            if (at == std::string::npos) return;
            const auto from = at + key.size();
            mValues[name] = out.substr(from, out.find('\'', from) - from);
        }
    }
    ~PrivateCluster() {
        Freeze(false);
        if (!Dir().empty()) Run("stop");
    }
    bool Ok() const { return mValues.size() == 3; }
    std::string Dir() const { return Value("VANTOREL_TEST_PG_DIR"); }
    std::string Url() const { return Value("VANTOREL_TEST_PG"); }
    std::string Passfile() const { return Value("PGPASSFILE"); }
    bool Down() { return Run("down", true) == "0"; }
    bool Up() { return Run("up", true) == "0"; }
    // Stops (or continues) the cluster's processes: a database that accepts
    // connections and never answers.
    void Freeze(bool stop) {
        if (stop) {
            mFrozen.clear();
            std::ifstream pidFile(Dir() + "/data/postmaster.pid");
            pid_t postmaster = 0;
            if (!(pidFile >> postmaster) || postmaster <= 0) return;
            mFrozen.push_back(postmaster);
            for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
                std::ifstream stat(entry.path() / "stat");
                std::string line;
                if (!std::getline(stat, line)) continue;
                // pid (comm) state ppid ...
                const auto close = line.rfind(')');
                if (close == std::string::npos) continue;
                std::istringstream rest(line.substr(close + 2));
                char state = 0;
                pid_t parent = 0;
                rest >> state >> parent;
                if (parent == postmaster) mFrozen.push_back(static_cast<pid_t>(std::stol(entry.path().filename())));
            }
        }
        for (pid_t pid : mFrozen) kill(pid, stop ? SIGSTOP : SIGCONT);
        if (!stop) mFrozen.clear();
    }

private:
    std::string Value(const std::string& name) const {
        const auto it = mValues.find(name);
        return it == mValues.end() ? std::string() : it->second;
    }
    // The script's output, or with status only its exit status.
    std::string Run(const std::string& command, bool status = false) {
        std::string line = std::string(VANTOREL_SOURCE_DIR) + "/scripts/pg_test_cluster.sh " + command;
        if (!Dir().empty()) line = "VANTOREL_TEST_PG_DIR='" + Dir() + "' " + line;
        FILE* pipe = popen(line.c_str(), "r");
        if (!pipe) return {};
        std::string out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int rc = pclose(pipe);
        return status ? std::to_string(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1) : out;
    }

    std::map<std::string, std::string> mValues;
    std::vector<pid_t> mFrozen;
};

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

TEST(DatabaseOutageTest, AnswersUnavailablePromptlyWhileDownAndRecoversWithoutARestart) {
    VANTOREL_SKIP_UNAVAILABLE("postgresql");
    if (!std::filesystem::exists("/usr/lib/postgresql/15/bin/initdb"))
        GTEST_SKIP() << "a private cluster needs postgresql-15 on this machine (scripts/deps.sh)";
    PrivateCluster cluster;
    ASSERT_TRUE(cluster.Ok()) << "the private test cluster did not start";
    TempDatabase temp;
    auto flags = PlainBoardFlags(temp.Folder());
    for (const char* flag : {"--db-timeout-ms", "1000", "--threads", "6"}) flags.push_back(flag);
    ServerProcess server(FreePort(), cluster.Url(), temp.Folder() / "server.log", flags,
                         {{"PGPASSFILE", cluster.Passfile()}});
    ASSERT_TRUE(server.WaitReady()) << ReadText(temp.Folder() / "server.log");
    const int port = server.Port();
    constexpr int kPlayers = 4;
    std::vector<std::string> tickets;
    for (int p = 0; p < kPlayers; ++p) tickets.push_back(LoginTicket(port, "outage-" + std::to_string(p)));
    for (const auto& t : tickets) ASSERT_FALSE(t.empty());
    auto post = [&](int p, int value) {
        return Call(port, "POST", route::MyStatistics, tickets[p],
                    Json{{"statistics", {{{"name", kBoard}, {"value", value}}}}}, 30);
    };
    for (int p = 0; p < kPlayers; ++p) ASSERT_EQ(post(p, 100 + p).Status, 200);

    // Every kind of call, from several clients at once, while the database is
    // down (refused) and while it is frozen (accepts, never answers).
    auto expectPromptUnavailable = [&](const char* phase, double limitSeconds) {
        std::vector<Answer> answers(2 * kPlayers);
        std::vector<double> took(answers.size());
        std::vector<std::thread> clients;
        for (std::size_t i = 0; i < answers.size(); ++i)
            clients.emplace_back([&, i] {
                const int p = static_cast<int>(i) % kPlayers;
                const auto start = Clock::now();
                answers[i] = i < kPlayers ? post(p, 1000)
                             : i % 2      ? Call(port, "GET", kBoardPath + "/around-me?count=5", tickets[p], {}, 30)
                                          : Call(port, "POST", route::Login, "",
                                                 Json{{"title_id", "vantorel-local"},
                                                 {"custom_id", LoginId("outage-" + std::to_string(p))},
                                                 {"create_account", true}},
                                                 30);
                took[i] = SecondsSince(start);
            });
        for (auto& t : clients) t.join();
        for (std::size_t i = 0; i < answers.size(); ++i) {
            EXPECT_EQ(answers[i].Status, 503) << phase << " " << i << " " << answers[i].Body.dump();
            EXPECT_EQ(answers[i].Code(), "unavailable") << phase << " " << i;
            EXPECT_LT(took[i], limitSeconds) << phase << " " << i;
        }
        // Alive, but not ready: a balancer takes the host out until the database answers.
        EXPECT_EQ(Call(port, "GET", route::Health).Status, 200) << phase;
        const auto ready = Call(port, "GET", route::Ready, "", {}, 30);
        EXPECT_EQ(ready.Status, 503) << phase;
        EXPECT_EQ(ready.Body.value("status", ""), "not_ready") << phase;
    };

    ASSERT_TRUE(cluster.Down());
    expectPromptUnavailable("down", 2.0);
    // Logins that fail on the database are not failed logins of the address.
    for (int i = 0; i < 25; ++i) {
        const auto login = Call(port, "POST", route::Login, "",
                                Json{{"title_id", "vantorel-local"},
                                     {"custom_id", LoginId("while-down-" + std::to_string(i))},
                                     {"create_account", true}});
        EXPECT_EQ(login.Code(), "unavailable") << i;
    }
    ASSERT_TRUE(cluster.Up());
    EXPECT_EQ(Call(port, "GET", route::Ready).Status, 200);
    // The next call after the database is back opens new connections.
    auto again = post(0, 200);
    EXPECT_EQ(again.Status, 200) << again.Body.dump();

    // Frozen: statements and new connections give up after the timeout (1 s,
    // and the wait's margin: about 2 s; 8 clients on 6 threads wait twice)
    // instead of holding the request.
    cluster.Freeze(true);
    expectPromptUnavailable("frozen", 8.0);
    cluster.Freeze(false);

    // Back without a restart of the server; the posts answered before are kept.
    const std::vector<int> expected = {200, 101, 102, 103};
    for (int p = 0; p < kPlayers; ++p) {
        Answer mine;
        for (int attempt = 0; attempt < 50 && mine.Status != 200; ++attempt) {
            if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            mine = Call(port, "GET", route::MyStatistics + "?name=" + route::Encode(kBoard), tickets[p]);
        }
        ASSERT_EQ(mine.Status, 200) << mine.Body.dump();
        ASSERT_EQ(mine.Body["statistics"].size(), 1u);
        EXPECT_EQ(mine.Body["statistics"][0]["value"], expected[p]) << "player " << p;
    }
    // No request thread was left behind: more clients at once than threads are all served.
    std::vector<int> statuses(12);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < statuses.size(); ++i)
        readers.emplace_back(
            [&, i] { statuses[i] = Call(port, "GET", kBoardPath + "?start=0&count=3", tickets[i % kPlayers]).Status; });
    for (auto& t : readers) t.join();
    for (int status : statuses) EXPECT_EQ(status, 200);
    EXPECT_EQ(post(1, 300).Status, 200);
    const auto top = Call(port, "GET", kBoardPath + "?start=0&count=10", tickets[0]);
    ASSERT_EQ(top.Status, 200);
    EXPECT_EQ(top.Body["rows"][0]["value"], 300);
    EXPECT_EQ(top.Body["rows"].size(), static_cast<std::size_t>(kPlayers));
    const std::string log = ReadText(temp.Folder() / "server.log");
    EXPECT_NE(log.find("\"code\":\"unavailable\""), std::string::npos);
}

}  // namespace
