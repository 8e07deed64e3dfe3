// The game's HTTP backend client and cloud service against a server on a free
// loopback port: the game's flows, refusals, and a server that goes away and
// comes back.

#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "../server/HttpFixture.h"
#include "../server/PlainBoard.h"
#include "../server/ReceiptKeys.h"
#include "contract/Wire.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/services/HttpCloudService.h"
#include "platform/services/RemoteBackend.h"
#include "player/MyRemoteConfig.h"
#include "tests/support/DocExample.h"
#include "tests/server/LoginId.h"

namespace route = server::route;

using namespace engine;

namespace {

constexpr const char* kTitle = server::BackendSettings::DefaultTitleId;
constexpr const char* kBoard = kPlainBoard;  // the client's calls, not a timed game

// Runs frames (main-thread drains) until `done` holds or 10 s pass.
bool DrainUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
        MainThread::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more after the loop, so an answer delivered by the last drain counts even if the
    // time ran out meanwhile.
    return done();
}

// A client's answers, collected on the main thread.
struct Player {
    // Shared, because some tests give the same connection to an HttpCloudService, which then works
    // with the session of this player's login.
    std::shared_ptr<ServerConnection> connection;
    std::unique_ptr<HttpBackendClient> client;
    std::vector<std::string> errors;
    std::vector<server::ErrorCode> codes;
    // Counts successes and failures alike: a Wait that returns true says that the calls ended, not
    // that they worked, so the tests look at `errors` as well.
    int answers = 0;

    explicit Player(int port) {
        std::string error;
        connection = ServerConnection::Create("http://127.0.0.1:" + std::to_string(port), error);
        // Both limits are well below DrainUntil's ten seconds, so a call to a server that is down
        // ends in its error callback before the wait gives up.
        connection->ConnectTimeout = std::chrono::seconds(1);
        connection->ReadTimeout = std::chrono::seconds(2);
        client = std::make_unique<HttpBackendClient>(connection);
    }
    BackendErrorCallback Fail() {
        // The callback holds this player's address, so the Player must stay where it is and
        // outlive the calls it has started.
        return [this](const BackendError& e) { errors.push_back(e.ErrorMessage), codes.push_back(e.Code), ++answers; };
    }
    template <class T>
    BackendCallback<T> Keep(T& into) {
        // Holds `into` by reference: the caller's result must live until the answer is in, and a
        // later answer kept in the same variable overwrites the earlier one.
        return [this, &into](const T& value) { into = value, ++answers; };
    }
    // Waits for `count` more answers.
    bool Wait(int& seen, int count) {
        // `seen` is the caller's running total of awaited answers, not a count since the last
        // call, so answers that came early still count. After a login `seen` is 1; Wait(seen, 3)
        // raises it to 4 and returns once `answers` is at least 4.
        seen += count;
        return DrainUntil([&] { return answers >= seen; });
    }
};

class HttpBackendClientTest : public HttpFixture {
protected:
    void SetUp() override { MainThread::Reset(); }
    void TearDown() override {
        HttpFixture::TearDown();
        MainThread::Reset();
    }
};

TEST_F(HttpBackendClientTest, TwoPlayersOnOneBoardSeeEachOtherThroughTheGamesClient) {
    Start({}, WithPlainBoard());
    Player ann(mPort), bea(mPort);
    int annSeen = 0, beaSeen = 0;
    LoginResult annLogin, beaLogin;
    ann.client->LoginWithCustomId({kTitle, true, LoginId("device-ann")}, ann.Keep(annLogin), ann.Fail());
    bea.client->LoginWithCustomId({kTitle, true, LoginId("device-bea")}, bea.Keep(beaLogin), bea.Fail());
    ASSERT_TRUE(ann.Wait(annSeen, 1) && bea.Wait(beaSeen, 1));
    ASSERT_TRUE(ann.errors.empty()) << ann.errors[0];
    EXPECT_TRUE(annLogin.NewlyCreated);

    UpdateDisplayNameResult named;
    EmptyResult done;
    ann.client->UpdateUserTitleDisplayName({"Ann"}, ann.Keep(named), ann.Fail());
    bea.client->UpdateUserTitleDisplayName({"Bea"}, bea.Keep(named), bea.Fail());
    ann.client->UpdatePlayerStatistics({{{kBoard, 120}}}, ann.Keep(done), ann.Fail());
    bea.client->UpdatePlayerStatistics({{{kBoard, 300}}}, bea.Keep(done), bea.Fail());
    ann.client->UpdateUserData({{{"Credit", "100.5"}, {"HandPlayed", "7"}}}, ann.Keep(done), ann.Fail());
    ASSERT_TRUE(ann.Wait(annSeen, 3) && bea.Wait(beaSeen, 2));

    GetLeaderboardResult top, around;
    GetUserDataResult data;
    GetPlayerStatisticsResult stats;
    ann.client->GetLeaderboard({kBoard, 0, 3}, ann.Keep(top), ann.Fail());
    ann.client->GetLeaderboardAroundPlayer({kBoard, 10}, ann.Keep(around), ann.Fail());
    ann.client->GetUserData({{"Credit", "HandPlayed", "LastFreeSpin"}}, ann.Keep(data), ann.Fail());
    ann.client->GetPlayerStatistics({{kBoard}}, ann.Keep(stats), ann.Fail());
    ASSERT_TRUE(ann.Wait(annSeen, 4));
    ASSERT_TRUE(ann.errors.empty()) << ann.errors[0];
    // Higher scores come first: Bea's 300 is row 0 and Ann's 120 is row 1. Positions count from 0,
    // so Ann's row in the second list has Position 1.
    ASSERT_EQ(top.Rows.size(), 2u);
    EXPECT_EQ(top.Rows[0].DisplayName, "Bea");
    EXPECT_EQ(top.Rows[0].PlayerId, beaLogin.PlayerId);
    EXPECT_EQ(top.Rows[1].Value, 120);
    ASSERT_EQ(around.Rows.size(), 2u);
    EXPECT_EQ(around.Rows[1].Position, 1);
    // Three keys were asked for, but LastFreeSpin was never written; a missing key is left out of
    // the answer and not returned empty.
    EXPECT_EQ(data.Data.size(), 2u);
    EXPECT_EQ(data.Data["Credit"], "100.5");
    ASSERT_EQ(stats.Statistics.size(), 1u);
    EXPECT_EQ(stats.Statistics[0].Value, 120);

    // Bea's writes never reach Ann's data.
    bea.client->UpdateUserData({{{"Credit", "999999"}}}, bea.Keep(done), bea.Fail());
    // Bea's write must be answered before Ann reads, or the check could pass just because the
    // write had not happened yet.
    ASSERT_TRUE(bea.Wait(beaSeen, 1));
    ann.client->GetUserData({{"Credit"}}, ann.Keep(data), ann.Fail());
    ASSERT_TRUE(ann.Wait(annSeen, 1));
    EXPECT_EQ(data.Data["Credit"], "100.5");
}

TEST_F(HttpBackendClientTest, RefusalsReachTheErrorHandlerWithTheServersWords) {
    // The private half signs the receipt below as the store would; the backend gets the public
    // half, with which it can check that signature.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    server::BackendSettings backend;
    backend.GooglePlayPublicKey = PublicKeyBase64(key);
    backend.SessionIdleTimeout = std::chrono::minutes(30);
    Start({}, backend);
    Player ann(mPort);
    int seen = 0;
    LoginResult login;
    EmptyResult done;
    ann.client->LoginWithCustomId({kTitle, true, LoginId("device-ann")}, ann.Keep(login), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));

    const std::string receipt =
        R"({"orderId":"GPA.7","packageName":"org.vantorel.trainer","productId":"mini_2.99","purchaseState":0,)"
        R"("purchaseToken":"tok-7"})";
    const ValidateGooglePlayPurchaseRequest purchase{"USD", 299, receipt, SignSha1(key, receipt)};
    // The same purchase goes out twice: the first is recorded and answers through Keep, the second
    // is refused as already recorded. With the two refusals after it that makes four answers and
    // three errors, and the checks on errors[0] to errors[2] rely on answers arriving in the order
    // of the calls.
    ann.client->ValidateGooglePlayPurchase(purchase, ann.Keep(done), ann.Fail());
    ann.client->ValidateGooglePlayPurchase(purchase, ann.Keep(done), ann.Fail());
    ann.client->UpdateUserData({{{"Big", std::string(20000, 'x')}}}, ann.Keep(done), ann.Fail());
    ann.client->UpdatePlayerStatistics({{{"Top 1 minute", 5}}}, ann.Keep(done), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 4));
    ASSERT_EQ(ann.errors.size(), 3u);
    EXPECT_EQ(ann.errors[0], "This purchase is already recorded");
    EXPECT_NE(ann.errors[1].find("larger than"), std::string::npos) << ann.errors[1];
    EXPECT_EQ(ann.errors[2], "This backend keeps no statistic of that name");
    EXPECT_EQ(ann.codes,
              (std::vector<server::ErrorCode>{server::ErrorCode::AlreadyRecorded, server::ErrorCode::InvalidRequest,
                                              server::ErrorCode::InvalidRequest}));
    EVP_PKEY_free(key);

    // A session that the server no longer knows, with no login to renew it, is refused.
    std::string error;
    auto stranger = ServerConnection::Create("http://127.0.0.1:" + std::to_string(mPort), error);
    auto raw = stranger->MakeClient();
    EXPECT_EQ(stranger->Send(*raw, "GET", route::MyProfile, std::nullopt).Problem, "Not logged in");
    stranger->SetSession(server::LoginRequest{}, std::string(64, 'F'));
    auto refused = stranger->Send(*raw, "GET", route::MyProfile, std::nullopt);
    EXPECT_EQ(refused.Status, 401);
    EXPECT_EQ(refused.Code, server::ErrorCode::NotAuthenticated);

    // An expired ticket: the client logs in again with the login it made.
    mNow += std::chrono::minutes(31);
    PlayerProfile profile;
    ann.client->GetPlayerProfile({}, ann.Keep(profile), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));
    EXPECT_EQ(profile.PlayerId, login.PlayerId);
}

TEST_F(HttpBackendClientTest, ADownServerEndsCallsInTheirErrorsAndTheGameCatchesUpWhenItIsBack) {
    Start({}, WithPlainBoard());
    const int port = mPort;
    Player ann(port);
    const auto queueFile = mTemp.Folder() / "analytics-queue.jsonl";
    auto cloud = std::make_unique<HttpCloudService>(ann.connection, queueFile, 50);
    int seen = 0;
    LoginResult login;
    EmptyResult done;
    ann.client->LoginWithCustomId({kTitle, true, LoginId("device-ann")}, ann.Keep(login), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));

    // The server goes away.
    mServer->Stop();
    // Stop lets Run return, which ends the thread; the server object is destroyed after the join,
    // since the thread still uses it until then.
    mThread.join();
    mServer.reset();
    ann.client->UpdatePlayerStatistics({{{kBoard, 40}}}, ann.Keep(done), ann.Fail());
    std::vector<FetchTask> fetches;
    cloud->FetchAsync([&](const FetchTask& t) { fetches.push_back(t); });
    // Sixty events into a queue of 50: the ten oldest are dropped and 50 remain.
    for (int i = 0; i < 60; ++i) cloud->LogEvent("hand_played", "gametype", std::string("Practice"));
    ASSERT_TRUE(ann.Wait(seen, 1));
    ASSERT_TRUE(DrainUntil([&] { return !fetches.empty(); }));
    ASSERT_EQ(ann.errors.size(), 1u);
    EXPECT_NE(ann.errors[0].find("cannot be reached"), std::string::npos) << ann.errors[0];
    EXPECT_EQ(ann.codes[0], server::ErrorCode::Unavailable);
    EXPECT_TRUE(fetches[0].IsFaulted);
    EXPECT_EQ(cloud->LastFetchStatus(), "Failure");
    EXPECT_EQ(cloud->QueuedReports(), 50u);  // bounded: the oldest went
    // The queue is on disk: a new game process finds it.
    cloud.reset();
    // The first service is destroyed before this one opens the same file, so the 50 reports can
    // have come from the file alone.
    cloud = std::make_unique<HttpCloudService>(ann.connection, queueFile, 50);
    EXPECT_EQ(cloud->QueuedReports(), 50u);

    // Back on the same port and file: sessions are gone, the client logs in again.
    mService.reset();
    server::http::ApiSettings api;
    api.Port = port;
    server::BackendSettings backend = WithPlainBoard();
    backend.DatabasePath = mTemp.File();
    mService = std::move(server::BackendService::Open(backend).Value());
    mService->OperatorPublishRemoteValues({{{"starting_coins", 250.0}}});
    api.Host = "127.0.0.1";
    mServer = std::make_unique<server::http::ApiServer>(*mService, api, mServerLog);
    server::http::RegisterGameRoutes(*mServer);
    ASSERT_TRUE(mServer->Bind().Ok());
    // The old thread was joined above; assigning to a std::thread that is still joinable would
    // terminate the process.
    mThread = std::thread([this] { mServer->Run(); });

    ann.client->UpdatePlayerStatistics({{{kBoard, 40}}}, ann.Keep(done), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));
    // Still the one error from the time the server was down: the renewed login happened inside
    // this call and showed the caller nothing.
    EXPECT_EQ(ann.errors.size(), 1u);
    cloud->SendNow();
    ASSERT_TRUE(DrainUntil([&] { return cloud->QueuedReports() == 0; }));
    // Without this the faulted result of the first fetch would satisfy the wait below at once.
    fetches.clear();
    cloud->FetchAsync([&](const FetchTask& t) { fetches.push_back(t); });
    ASSERT_TRUE(DrainUntil([&] { return !fetches.empty(); }));
    EXPECT_FALSE(fetches[0].IsFaulted);
    cloud->ActivateFetched();
    EXPECT_EQ(cloud->GetValue("starting_coins").DoubleValue(), 250.0);
    EXPECT_FALSE(cloud->GetValue("no_such_key").HasValue());
    // Destroyed by hand while `fetches` still exists: its callbacks refer to that vector, which
    // was declared later and would otherwise be destroyed before the service.
    cloud.reset();
}

TEST(AnalyticsSender, KeepsABatchOnlyWhileTheServerMayTakeItLater) {
    using server::ErrorCode;
    // An answer's HTTP status and the code its body named, to the code the game sees and the sender's choice.
    struct Case {
        int Status;
        ErrorCode Named;
        ErrorCode Seen;
        bool Kept;
    };
    // The decision takes two steps. CodeOfStatus turns status and named code into one code: in
    // these cases a named code other than Internal stands, while Internal, which is also what a
    // page without a code gives, lets statuses 401, 413, 429 and 431 decide. KeepsBatch then looks
    // at that code alone. So 404 with NotFound is dropped, but 404 without a code stays Internal
    // and is kept.
    for (const auto& c : std::vector<Case>{
             {401, ErrorCode::Internal, ErrorCode::NotAuthenticated, true},
             {429, ErrorCode::Internal, ErrorCode::RateLimited, true},  // a page without a code
             {503, ErrorCode::Unavailable, ErrorCode::Unavailable, true},
             {503, ErrorCode::NotConfigured, ErrorCode::NotConfigured, true},
             {500, ErrorCode::Internal, ErrorCode::Internal, true},
             {502, ErrorCode::Internal, ErrorCode::Internal, true},
             {400, ErrorCode::InvalidRequest, ErrorCode::InvalidRequest, false},
             {413, ErrorCode::Internal, ErrorCode::InvalidRequest, false},  // a proxy's page: refused as wrong
             {431, ErrorCode::Internal, ErrorCode::InvalidRequest, false},
             {403, ErrorCode::Internal, ErrorCode::Internal, true},  // a captive portal: another network may pass
             {404, ErrorCode::Internal, ErrorCode::Internal, true},
             {407, ErrorCode::Internal, ErrorCode::Internal, true},
             {404, ErrorCode::NotFound, ErrorCode::NotFound, false},
             {409, ErrorCode::QuotaExceeded, ErrorCode::QuotaExceeded, false},
         }) {
        const ErrorCode seen = ServerConnection::CodeOfStatus(c.Status, c.Named);
        EXPECT_EQ(seen, c.Seen) << c.Status << " " << server::ErrorCodeName(c.Named);
        EXPECT_EQ(HttpCloudService::KeepsBatch(seen), c.Kept) << c.Status << " " << server::ErrorCodeName(c.Named);
    }
}

TEST_F(HttpBackendClientTest, ABatchTheServerRefusesIsDroppedAndTheNextOneGoesThrough) {
    Start({}, WithPlainBoard());
    Player ann(mPort);
    int seen = 0;
    LoginResult login;
    ann.client->LoginWithCustomId({kTitle, true, LoginId("device-ann")}, ann.Keep(login), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));
    auto cloud = std::make_unique<HttpCloudService>(ann.connection, mTemp.Folder() / "queue.jsonl", 50);
    LogCapture log;
    cloud->LogEvent("not a name!");  // invalid_request: sending it again would be refused again
    cloud->SendNow();
    // The queue also empties when a batch is dropped, so an empty queue says that the batch is
    // done with, not that it was taken; the count of refusal lines tells which.
    ASSERT_TRUE(DrainUntil([&] { return cloud->QueuedReports() == 0; }));
    const auto refusals = [&] {
        const auto texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("analytics refused and dropped") != std::string::npos;
        });
    };
    EXPECT_EQ(refusals(), 1);
    cloud->LogEvent("hand_played");
    cloud->SendNow();
    ASSERT_TRUE(DrainUntil([&] { return cloud->QueuedReports() == 0; }));
    EXPECT_EQ(refusals(), 1);  // taken, not refused
}

TEST_F(HttpBackendClientTest, TheServerGuidesPublishedSetReachesTheGame) {
    // The body of the guide's curl command, between -d ' and the closing quote.
    const std::string command = DocExample("docs/SERVER.md", "operator-remote-values");
    const auto from = command.find("-d '");
    ASSERT_NE(from, std::string::npos) << command;
    const auto to = command.rfind('\'');
    // The marker before the body is four characters long, so the body starts at from + 4 and is to
    // - from - 4 long: with from 10 and to 30 it is the 16 characters from 14 to 29.
    const auto set = nlohmann::json::parse(command.substr(from + 4, to - from - 4));
    server::http::ApiSettings api;
    api.OperatorToken = "operator-token-0123456789";
    Start(api);
    ASSERT_EQ(Send("PUT", route::OperatorRemoteValues, api.OperatorToken, set).Status, 200);

    Player ann(mPort);
    int seen = 0;
    LoginResult login;
    ann.client->LoginWithCustomId({kTitle, true, LoginId("device-ann")}, ann.Keep(login), ann.Fail());
    ASSERT_TRUE(ann.Wait(seen, 1));
    // The values are static, so they are reset here and again at the end; otherwise another test's
    // values could pass for fetched ones, or these could leak into later tests.
    MyRemoteConfig::ResetForTests();
    Services::SetCloud(std::make_shared<HttpCloudService>(ann.connection, mTemp.Folder() / "queue.jsonl", 50));
    LogCapture log;
    Helpers::FetchRemoteConfig();
    // The handler's last line: the last key applied, or where it stopped.
    auto last = [&] {
        const auto lines = log.Texts();
        return lines.empty() ? std::string() : lines.back();
    };
    // Ends on the last key or on the handler's stop message, so a failed fetch is reported at once
    // by the check below and not after ten seconds.
    ASSERT_TRUE(DrainUntil([&] {
        return last().find("CooldownMinutes") != std::string::npos || last().find("stopped") != std::string::npos;
    }));
    EXPECT_EQ(last(), "PLIM: NoAdFreeCoinsCooldownMinutes: 5");
    EXPECT_EQ(MyRemoteConfig::StartingCoins(), 250);
    Services::Reset();
    MyRemoteConfig::ResetForTests();
}

}  // namespace

namespace {
// Plain http:// only to this machine; beyond it, TLS.
TEST(ServerAddress, PlainHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool accepted;
    };
    // The host as a whole decides, not how it begins: a 127.x.x.x address is loopback, but
    // 127.0.0.1.example and localhost.example are names that may lead elsewhere, and 127.0.0 lacks
    // a part. Case does not matter, and https is accepted for remote hosts too.
    const Case cases[] = {
        {"http://127.0.0.1:8080", true},  {"http://127.45.3.2", true},     {"http://localhost:9000/", true},
        {"http://LOCALHOST", true},       {"http://[::1]:8080", true},     {"https://game.example:443", true},
        {"https://10.1.2.3", true},       {"http://10.1.2.3:8080", false}, {"http://game.example", false},
        {"http://127.0.0.1.example", false}, {"http://1270.0.0.1", false}, {"http://[::2]:80", false},
        {"http://localhost.example", false}, {"http://127.0.0", false},    {"ftp://127.0.0.1", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto connection = ServerConnection::Create(c.url, error);
        EXPECT_EQ(connection != nullptr, c.accepted) << c.url << ": " << error;
        if (!c.accepted && std::string(c.url).starts_with("http://")) {
            EXPECT_NE(error.find("must use https://"), std::string::npos) << c.url << ": " << error;
        }
    }
}
}  // namespace

namespace {
// A server that trickles its answer a byte at a time never holds a request past
// its total deadline, though every single read arrives in time.
TEST(ServerDeadline, ATricklingAnswerEndsAtTheTotalDeadline) {
    httplib::Server trickle;
    std::atomic<bool> stop{false};
    trickle.Get(route::RemoteValues, [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 60 && !stop; ++i) {  // a minute at most
                sink.write(" ", 1);
                // Sixty bytes 200 ms apart would take about 12 s, far beyond the 800 ms total
                // limit, while each gap is far below the 5 s read timeout. So the total limit
                // alone can end the request early.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            sink.done();
            return true;
        });
    });
    const int port = trickle.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { trickle.listen_after_bind(); });
    while (!trickle.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string error;
    auto connection = ServerConnection::Create("http://127.0.0.1:" + std::to_string(port), error);
    ASSERT_TRUE(connection) << error;
    connection->ReadTimeout = std::chrono::seconds(5);
    connection->TotalTimeout = std::chrono::milliseconds(800);
    auto client = connection->MakeClient();
    const auto start = std::chrono::steady_clock::now();
    // The last argument is false because this connection has no login; a call without it would end
    // as "Not logged in".
    const auto answer = connection->Send(*client, "GET", route::RemoteValues, std::nullopt, false);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.Status, 0);
    EXPECT_EQ(answer.Problem, "The game server did not answer in time");
    // Leaves room above 0.8 s for a slow machine, yet stays below the 5 s read timeout, which
    // therefore cannot be what ended the call.
    EXPECT_LT(took, std::chrono::seconds(4));
    // Set before the server is stopped, so the provider leaves its loop; the join could otherwise
    // wait for the rest of the bytes.
    stop = true;
    trickle.stop();
    serving.join();
}
}  // namespace
