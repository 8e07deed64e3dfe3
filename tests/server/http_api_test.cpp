// The HTTP API on a free loopback port: the game's flows, access between
// players, receipts, tickets, bad bodies, limits, the operator and TLS.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "HttpFixture.h"
#include "PlainBoard.h"
#include "ReceiptKeys.h"
#include "contract/Wire.h"
#include "server/ConsoleHttp.h"
#include "server/ConsoleService.h"
#include "server/ConsoleStore.h"

namespace route = server::route;

using namespace server;
using namespace server::http;
using Json = nlohmann::json;

namespace {

// A plain board: the game's own take checked records of timed games only.
const std::string kBoard = route::Leaderboard.With(kPlainBoard);

// Declared ahead of the fixture because TlsSettings calls it inside the class, while the
// definition stands further down with the other certificate helpers.
void WriteSelfSigned(const std::filesystem::path& cert, const std::filesystem::path& key);

// Adds a certificate and key pair to the shared HTTP fixture. A test that wants TLS passes the
// result of TlsSettings to Start; the others give Start their own settings or none.
class HttpApiTest : public HttpFixture {
protected:
    // Both paths are fixed within the test's own folder, so a test can overwrite the pair in place
    // and have the server read the same names again.
    std::filesystem::path CertFile() const { return mTemp.Folder() / "cert.pem"; }
    std::filesystem::path KeyFile() const { return mTemp.Folder() / "key.pem"; }
    // HTTPS with a new self-signed certificate for localhost in the test's folder.
    ApiSettings TlsSettings() {
        // The files are written before the settings that name them are returned, so they exist by
        // the time a server is started. Each call makes a new key and replaces the earlier pair.
        WriteSelfSigned(CertFile(), KeyFile());
        ApiSettings api;
        // Port 0 lets the system choose a free port, so runs side by side do not collide; the
        // tests connect through mPort.
        api.Port = 0;
        api.TlsCertFile = CertFile().string();
        api.TlsKeyFile = KeyFile().string();
        return api;
    }
};

// Sends raw bytes on one connection and answers everything the server wrote
// until it closed or went quiet for a second.
std::string RawExchange(int port, const std::string& bytes) {
    // A bare socket sends the bytes exactly as given. An HTTP client library would correct or
    // reject the broken requests that the callers need to put on the wire.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connection gives an empty string, which Statuses turns into an empty list, so the
    // caller's comparison fails instead of hanging.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return {};
    }
    // One second for each blocking send or receive. Without the receive limit, a server that keeps
    // the connection open after its answer would hold the test in recv for ever. The limit starts
    // again with each call, so a whole exchange may last longer.
    timeval wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    for (std::size_t sent = 0; sent < bytes.size();) {
        // send may take only part of the buffer, hence the running offset. MSG_NOSIGNAL matters
        // because the server may close while a large request is still being written: the SIGPIPE
        // would otherwise end the whole test process.
        const auto n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the server stopped reading: its answer is already there
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    // recv gives 0 when the server has closed and -1 after a quiet second; both end the loop, and
    // what arrived before is kept.
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return answer;
}

// The status of every answer in a stream of answers, in order.
std::vector<int> Statuses(const std::string& answers) {
    std::vector<int> statuses;
    // Matches the code between the version and the following space, so "HTTP/1.1 404 Not Found"
    // gives 404. It is static so that the pattern is compiled once for all calls.
    static const std::regex kStatusLine("HTTP/1\\.1 ([0-9]{3}) ");
    for (auto it = std::sregex_iterator(answers.begin(), answers.end(), kStatusLine); it != std::sregex_iterator();
         ++it)
        statuses.push_back(std::stoi((*it)[1].str()));
    return statuses;
}

// Covers the full path of a score: name, submission, the top of the board, the rows around a
// player, the player's own statistics and another player's profile.
TEST_F(HttpApiTest, TwoPlayersOnOneBoardSeeEachOther) {
    Start({}, WithPlainBoard());
    std::string annId, beaId;
    const auto ann = Login("device-ann", &annId);
    const auto bea = Login("device-bea", &beaId);
    ASSERT_EQ(Send("PUT", route::MyDisplayName, ann, Json{{"display_name", "Ann"}}).Status, 200);
    // The name is sent with a blank on each side and must come back without them, so the answer
    // shows the stored form and not an echo of the request.
    ASSERT_EQ(Send("PUT", route::MyDisplayName, bea, Json{{"display_name", " Bea "}}).Body["display_name"], "Bea");
    const Json annScore = {{"statistics", {{{"name", kPlainBoard}, {"value", 120}}}}};
    const Json beaScore = {{"statistics", {{{"name", kPlainBoard}, {"value", 300}}}}};
    ASSERT_EQ(Send("POST", route::MyStatistics, ann, annScore).Status, 200);
    ASSERT_EQ(Send("POST", route::MyStatistics, bea, beaScore).Status, 200);

    auto top = Send("GET", std::string(kBoard) + "?start=0&count=3", ann);
    ASSERT_EQ(top.Status, 200) << top.Body.dump();
    // Asserted before the rows are indexed. Bea's 300 beats Ann's 120, so Bea is row 0 although
    // Ann submitted first, and Ann's position of 1 shows that positions count from zero.
    ASSERT_EQ(top.Body["rows"].size(), 2u);
    EXPECT_EQ(top.Body["rows"][0]["display_name"], "Bea");
    EXPECT_EQ(top.Body["rows"][0]["value"], 300);
    EXPECT_EQ(top.Body["rows"][0]["player_id"], beaId);
    EXPECT_EQ(top.Body["rows"][1]["position"], 1);

    // A count of 10 is more than the board holds, so the answer has just the two players, in the
    // same order as the top list, with Ann second.
    auto around = Send("GET", std::string(kBoard) + "/around-me?count=10", ann);
    ASSERT_EQ(around.Status, 200);
    ASSERT_EQ(around.Body["rows"].size(), 2u);
    EXPECT_EQ(around.Body["rows"][1]["player_id"], annId);

    // The board's name goes into a query string, where a blank or an ampersand would cut it off,
    // so it has to be encoded.
    auto stats = Send("GET", route::MyStatistics + "?name=" + route::Encode(kPlainBoard), ann);
    ASSERT_EQ(stats.Status, 200);
    EXPECT_EQ(stats.Body["statistics"][0]["value"], 120);
    auto profile = Send("GET", route::PlayerProfile.With(beaId), ann);
    EXPECT_EQ(profile.Body["display_name"], "Bea");
}

TEST_F(HttpApiTest, APlayerReadsAndWritesOnlyItsOwnData) {
    Start();
    std::string annId;
    const auto ann = Login("device-ann", &annId);
    const auto bea = Login("device-bea");
    ASSERT_EQ(Send("PATCH", route::MyData, ann, Json{{"data", {{"Credit", "100"}, {"HandPlayed", "4"}}}}).Status, 200);
    // Bea writes the same key as Ann with another value, so any mixing of the two players' data
    // would show as 999999 in Ann's answer.
    ASSERT_EQ(Send("PATCH", route::MyData, bea, Json{{"data", {{"Credit", "999999"}}}}).Status, 200);

    // LastFreeSpin was not written. The comparison is with the whole object, so a key without a
    // value must be left out of the answer, not returned as null or as empty text.
    auto annData = Send("GET", route::MyData + "?key=Credit&key=HandPlayed&key=LastFreeSpin", ann);
    ASSERT_EQ(annData.Status, 200);
    EXPECT_EQ(annData.Body["data"], (Json{{"Credit", "100"}, {"HandPlayed", "4"}}));
    // No route names another player's data; a forged or missing ticket is refused.
    EXPECT_EQ(Send("PATCH", "/v1/players/" + annId + "/data", bea, Json{{"data", {{"Credit", "1"}}}}).Status, 404);
    auto forged = Send("PATCH", route::MyData, std::string(64, 'A'), Json{{"data", {{"Credit", "1"}}}});
    EXPECT_EQ(forged.Status, 401);
    EXPECT_EQ(forged.Code(), "not_authenticated");
    EXPECT_EQ(Send("GET", route::MyData).Code(), "not_authenticated");
    // Read again after the refused writes, which all tried to set Credit to 1: the value must
    // still be 100.
    EXPECT_EQ(Send("GET", route::MyData + "?key=Credit", ann).Body["data"]["Credit"], "100");
}

TEST_F(HttpApiTest, AnExpiredOrEndedTicketIsRefused) {
    BackendSettings backend;
    // The test moves mNow 31 minutes on, just past this limit of 30, so the ticket expires without
    // any real waiting.
    backend.SessionIdleTimeout = std::chrono::minutes(30);
    Start({}, backend);
    const auto ticket = Login("device-ann");
    EXPECT_EQ(Send("GET", route::MyProfile, ticket).Status, 200);
    mNow += std::chrono::minutes(31);
    auto expired = Send("GET", route::MyProfile, ticket);
    EXPECT_EQ(expired.Status, 401);
    EXPECT_EQ(expired.Code(), "not_authenticated");

    // A fresh login is needed because the first ticket has expired. The clock stands still from
    // here on, so the 401 after the logout comes from the logout and not from idling.
    const auto again = Login("device-ann");
    EXPECT_EQ(Send("POST", route::Logout, again, Json::object()).Status, 200);
    EXPECT_EQ(Send("GET", route::MyProfile, again).Status, 401);
}

TEST_F(HttpApiTest, AReplayedReceiptIsRefusedWhoeverSendsIt) {
    // The test plays the shop: the public half of this key is configured in the backend, and the
    // private half signs the receipt, so a receipt with a valid signature can be made here.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    BackendSettings backend;
    backend.GooglePlayPublicKey = PublicKeyBase64(key);
    Start({}, backend);
    const auto ann = Login("device-ann");
    const auto bea = Login("device-bea");
    const std::string receipt =
        R"({"orderId":"GPA.1","packageName":"org.vantorel.trainer","productId":"gold_49.99","purchaseState":0,)"
        R"("purchaseToken":"token-abc"})";
    const Json body = {
        {"currency_code", "EUR"}, {"price", 4999}, {"receipt", receipt}, {"signature", SignSha1(key, receipt)}};
    auto first = Send("POST", route::GooglePlayPurchases, ann, body);
    EXPECT_EQ(first.Status, 200) << first.Body.dump();
    EXPECT_EQ(first.Body["status"], "recorded");
    // The buyer and a different player both send the same receipt. Each gets 409, so a receipt
    // counts once across all accounts, not once per account.
    for (const auto& ticket : {ann, bea}) {
        auto replay = Send("POST", route::GooglePlayPurchases, ticket, body);
        EXPECT_EQ(replay.Status, 409);
        EXPECT_EQ(replay.Code(), "already_recorded");
    }
    Json forged = body;
    // Swapping four letters for four turns the product into mini_49.99 and leaves the JSON well
    // formed, but the signature covers the old text. The purchase token is one already recorded,
    // so invalid_request also shows that the bad signature is reported rather than the duplicate.
    forged["receipt"] = std::string(receipt).replace(receipt.find("gold"), 4, "mini");
    EXPECT_EQ(Send("POST", route::GooglePlayPurchases, bea, forged).Code(), "invalid_request");
    EVP_PKEY_free(key);
    // Neither the receipt, its signature nor a ticket reached the log.
    const std::string log = StoppedServerLog();
    EXPECT_EQ(log.find("token-abc"), std::string::npos);
    // Looks for the first 24 characters, so a signature that was shortened for the log is found as
    // well.
    EXPECT_EQ(log.find(body["signature"].get<std::string>().substr(0, 24)), std::string::npos);
    EXPECT_EQ(log.find(ann), std::string::npos);
    EXPECT_EQ(log.find("device-ann"), std::string::npos);
    // The counterpart of the searches above: the log does hold these requests, so not finding the
    // private values in it means something.
    EXPECT_NE(log.find(route::GooglePlayPurchases), std::string::npos);
}

TEST_F(HttpApiTest, BadRequestsGetClientErrorsWithStableCodes) {
    ApiSettings api;
    // Lowered so that a body of a little over 8000 bytes is too large while the other bad bodies
    // still fit and reach the checks behind the size limit.
    api.MaxBodyBytes = 4096;
    Start(api);
    const auto ticket = Login("device-ann");
    const std::string big = Json{{"data", {{"Credit", std::string(8000, '1')}}}}.dump();
    const std::string notJson = "{\"data\": {\"Credit\": ";
    // This is valid JSON of 4000 bytes, which stays under the 4096 limit. It therefore passes the
    // size check and must be refused for its nesting, with invalid_request and not malformed_json.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    struct Case {
        const char* what;
        std::string method, path;
        std::string body;
        std::string type;
        int status;
        std::string code;
    };
    // Text that does not parse is malformed_json; JSON that parses but breaks a rule of the
    // endpoint is invalid_request. The score of 3000000000 is a whole number, yet above
    // 2147483647, the largest signed 32-bit value. The GET rows carry no body, so their faults lie
    // in the path or the query.
    const Case cases[] = {
        {"body too large", "PATCH", route::MyData, big, "application/json", 413, "payload_too_large"},
        {"cut-off JSON", "PATCH", route::MyData, notJson, "application/json", 400, "malformed_json"},
        {"not JSON at all", "POST", route::MyStatistics, "name=Top", "application/json", 400, "malformed_json"},
        {"form body", "POST", route::MyStatistics, "{}", "application/x-www-form-urlencoded", 415,
         "unsupported_media_type"},
        {"deeply nested", "POST", route::MyStatistics, deep, "application/json", 400, "invalid_request"},
        {"list body", "PATCH", route::MyData, "[1,2]", "application/json", 400, "invalid_request"},
        {"value not text", "PATCH", route::MyData, R"({"data":{"Credit":100}})", "application/json", 400,
         "invalid_request"},
        {"score not whole", "POST", route::MyStatistics, R"({"statistics":[{"name":"Top 3 minutes","value":1.5}]})",
         "application/json", 400, "invalid_request"},
        {"score out of range", "POST", route::MyStatistics,
         R"({"statistics":[{"name":"Top 3 minutes","value":3000000000}]})", "application/json", 400, "invalid_request"},
        {"unknown board", "POST", route::MyStatistics, R"({"statistics":[{"name":"Top 1 minute","value":1}]})",
         "application/json", 400, "invalid_request"},
        {"name too long", "PUT", route::MyDisplayName, R"({"display_name":"ABCDEFGHIJKLMNOPQRSTUVWXYZ"})",
         "application/json", 400, "invalid_request"},
        {"no count", "GET", std::string(kBoard), "", "", 400, "invalid_request"},
        {"count not a number", "GET", std::string(kBoard) + "?count=ten", "", "", 400, "invalid_request"},
        {"count too large", "GET", std::string(kBoard) + "?count=1000", "", "", 400, "invalid_request"},
        {"unknown endpoint", "GET", "/v1/secrets", "", "", 404, "unknown_route"},
    };
    for (const auto& c : cases) {
        // The body goes through the raw pointer and the JSON argument stays empty, because cut-off
        // text cannot be held in a Json value.
        auto answer = Send(c.method, c.path, ticket, std::nullopt, c.type, &c.body);
        EXPECT_EQ(answer.Status, c.status) << c.what << ": " << answer.Body.dump();
        EXPECT_EQ(answer.Code(), c.code) << c.what;
        // Must hold before the next line looks up "error" by name: on an array or a string that
        // lookup would throw and end the test without naming the case.
        ASSERT_TRUE(answer.Body.is_object()) << c.what;
        EXPECT_FALSE(answer.Body["error"].value("message", "").empty()) << c.what;
    }
    // Beyond the code, the message has to name the field at fault, with its quotes, so that a
    // client's developer can find it.
    auto field = Send("PATCH", route::MyData, ticket, Json{{"data", {{"Credit", 100}}}});
    EXPECT_NE(field.Body["error"]["message"].get<std::string>().find("\"data\""), std::string::npos);
    // The server is still there and the player's data untouched.
    EXPECT_EQ(Send("GET", route::MyData, ticket).Body["data"], Json::object());
}

// What the HTTP layer refuses by itself, before any route: each answered with
// its status and the connection closed; and requests sent back to back on one
// connection are each answered, in order.
TEST_F(HttpApiTest, FramingAndSizeFaultsAreRefusedAndPipelinedRequestsAnsweredInOrder) {
    ApiSettings api;
    api.MaxBodyBytes = 4096;
    Start(api);
    // Ends after a complete header line but without the blank line that closes the head, so each
    // case can add its own framing headers.
    const std::string post = "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    std::string manyHeaders = "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Each line is a little over 1000 bytes, which makes a head of more than 200 kB in total.
    for (int i = 0; i < 200; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'v') + "\r\n";
    manyHeaders += "\r\n";
    std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hexadecimal: 400 is 1024 bytes. The 64 chunks make 65536 bytes, sixteen
    // times the limit, and no closing chunk of size 0 follows, so the server has to refuse while
    // the body is still arriving.
    for (int i = 0; i < 64; ++i) chunked += "400\r\n" + std::string(1024, 'a') + "\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> statuses;
    };
    // Length and chunked coding are tried in both header orders, because a message with both has
    // two possible ends and the order must not decide which counts. The declared body of 5000
    // bytes is not sent at all, so that refusal rests on the header alone. In the pipelined case
    // the last request asks for the close, which ends the exchange without the quiet second.
    const Case cases[] = {
        {"three requests in one write",
         "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /v1/none HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
         "GET /v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
         {200, 404, 200}},
        {"Content-Length with chunked", post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         {400}},
        {"chunked with Content-Length", post + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
         {400}},
        {"two different lengths", post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}x", {400}},
        {"a coding that is not chunked", post + "Transfer-Encoding: gzip\r\n\r\n{}", {400}},
        {"not HTTP", "HELLO\r\n\r\n", {400}},
        {"200 headers of 1 kB", manyHeaders, {431}},
        {"a URL of 8 kB", "GET /v1/" + std::string(8000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", {414}},
        {"a declared body over the limit", post + "Content-Length: 5000\r\n\r\n", {413}},
        {"a chunked body over the limit", chunked, {413}},
    };
    // The whole list is compared, so leftover bytes of a refused request that were read as another
    // request would show up as an extra status.
    for (const auto& c : cases) EXPECT_EQ(Statuses(RawExchange(mPort, c.bytes)), c.statuses) << c.what;
    EXPECT_EQ(Send("GET", route::Health).Status, 200);
}

// Board reads are answered on the I/O thread from memory, under the limits and
// checks of every request; a ticket memory does not know goes to a worker.
TEST_F(HttpApiTest, BoardReadsAreAnsweredFromMemoryUnderTheSameLimits) {
    Metrics metrics;
    // Assigned before Start, so that the metrics are registered with the server this test runs.
    mMount = [&](ApiServer& server) { RegisterMetrics(server, metrics, [] { return std::vector<Metrics::Sample>{}; }); };
    ApiSettings api;
    api.PlayerPerSecond = 0.01;
    // At 0.01 a second one request comes back every 100 seconds, so the six are in effect all that
    // Ann has. She spends them on the score, two good reads, two bad counts and one more good
    // read; a refused count costs as much as a good one.
    api.PlayerBurst = 6;
    Start(api, WithPlainBoard());
    const auto ann = Login("device-ann");
    const Json score = {{"statistics", {{{"name", kPlainBoard}, {"value", 120}}}}};
    ASSERT_EQ(Send("POST", route::MyStatistics, ann, score).Status, 200);
    EXPECT_EQ(Send("GET", kBoard + "/around-me?count=5", ann).Status, 200);
    EXPECT_EQ(Send("GET", kBoard + "?start=0&count=5", ann).Status, 200);
    EXPECT_EQ(Send("GET", kBoard + "/around-me?count=x", ann).Status, 400);
    EXPECT_EQ(Send("GET", kBoard + "/around-me?count=500", ann).Status, 400);
    // An unknown ticket takes nothing from Ann's six requests, so her next read still succeeds.
    EXPECT_EQ(Send("GET", kBoard + "/around-me?count=5", std::string(64, 'a')).Status, 401);
    EXPECT_EQ(Send("GET", kBoard + "/around-me?count=5", ann).Status, 200);
    // Ann's seventh request, the first beyond her burst.
    const auto limited = Send("GET", kBoard + "/around-me?count=5", ann);
    EXPECT_EQ(limited.Status, 429);
    EXPECT_EQ(limited.Code(), "rate_limited");
    EXPECT_TRUE(limited.Headers.count("Retry-After"));
    const std::string figures = metrics.Text({});
    // Six is the three reads with 200, the two with 400 and the one with 429. The posted score is
    // not a board read, and the read with the unknown ticket was left to a worker, so neither
    // counts.
    EXPECT_NE(figures.find("vantorel_http_answered_from_memory_total 6\n"), std::string::npos) << figures;
    // An answer from memory must appear in the request log like any other.
    EXPECT_NE(mLogText.str().find("around-me"), std::string::npos);
}

TEST_F(HttpApiTest, FloodsAndFailedLoginsAreLimited) {
    ApiSettings api;
    // The rates are so low that nothing noticeable comes back during the test, so the bursts act
    // as fixed totals: 40 for the address, 5 for the player and 3 failed logins.
    api.AddressPerSecond = 0.01;
    api.AddressBurst = 40;
    api.PlayerPerSecond = 0.01;
    api.PlayerBurst = 5;
    api.FailedLoginsPerMinute = 0.01;
    api.FailedLoginsBurst = 3;
    Start(api);
    const auto ticket = Login("device-ann");
    int ok = 0;
    HttpAnswer last;
    for (int i = 0; i < 8; ++i) {
        last = Send("GET", route::MyProfile, ticket);
        if (last.Status == 200) ++ok;
    }
    // Of eight requests the first five pass. The login before them took nothing from the player's
    // burst, or it would be four.
    EXPECT_EQ(ok, 5);
    EXPECT_EQ(last.Status, 429);
    EXPECT_EQ(last.Code(), "rate_limited");
    // Retry-After: the time until the player's next token (100 s at 0.01 a second).
    ASSERT_TRUE(last.Headers.count("Retry-After"));
    EXPECT_EQ(last.Headers.find("Retry-After")->second, "100");

    const Json wrongTitle = {{"title_id", "other"}, {"custom_id", "x"}, {"create_account", true}};
    // Each wrong title is a failed login and gets its ordinary 400 while the burst of three lasts.
    // The next login is correct in every field and is still refused, so the limit is applied
    // before the login is accepted.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Send("POST", route::Login, "", wrongTitle).Status, 400);
    auto blocked = Send("POST", route::Login, "",
                        Json{{"title_id", "vantorel-local"}, {"custom_id", LoginId("device-bea")}, {"create_account", true}});
    EXPECT_EQ(blocked.Status, 429);
    EXPECT_EQ(blocked.Code(), "rate_limited");

    // At last the address itself runs dry; the health and readiness probes are never limited.
    for (int i = 0; i < 40; ++i) last = Send("GET", "/v1/no-such-route");
    // Thirteen requests came before this loop, and its 40 bring the total to 53, past the
    // address's burst of 40.
    EXPECT_EQ(last.Status, 429);
    for (const std::string& probe : {route::Health, route::Ready}) {
        SCOPED_TRACE(probe);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Send("GET", probe).Status, 200);
    }
}

// Each limit stands alone: failed game logins do not lock the operator out,
// unknown routes count against the address, and a flood of refused requests
// writes one log line per client and minute, with no more than the start of its path.
TEST_F(HttpApiTest, LimitersAreSeparateAndAFloodLogsOnceAMinute) {
    ApiSettings api;
    api.AddressPerSecond = 0.01;
    api.AddressBurst = 60;
    api.FailedLoginsPerMinute = 0.01;
    api.FailedLoginsBurst = 3;
    api.OperatorToken = "operator-token-0123456789";
    Start(api);
    const Json wrongTitle = {{"title_id", "other"}, {"custom_id", "x"}, {"create_account", true}};
    // The first three use up the burst of failed logins, so the fourth is already refused and the
    // fifth, checked below, is too.
    for (int i = 0; i < 4; ++i) Send("POST", route::Login, "", wrongTitle);
    EXPECT_EQ(Send("POST", route::Login, "", wrongTitle).Status, 429);
    // Sent from the same address as the failed logins. A shared count would give 429 here.
    EXPECT_EQ(Send("GET", route::OperatorRemoteValues, api.OperatorToken).Status, 200);

    const std::string longPath = "/v1/" + std::string(3000, 'z');
    int refused = 0;
    // Adds one for each 429. Six requests went before, so these 80 make 86 against a burst of 60,
    // which leaves about 26 refusals; the bound of 20 allows some slack.
    for (int i = 0; i < 80; ++i) refused += Send("GET", longPath).Status == 429;
    EXPECT_GT(refused, 20);  // unknown routes run the address dry too
    const std::string log = StoppedServerLog();
    std::size_t limitedLines = 0;
    // Each search begins one character after the last match, so every occurrence is counted once
    // and the loop moves on.
    for (auto at = log.find("\"status\":429"); at != std::string::npos; at = log.find("\"status\":429", at + 1))
        ++limitedLines;
    // Both the refused logins and the refused unknown routes answered 429 to this client, and
    // together they may leave just one such line.
    EXPECT_EQ(limitedLines, 1u) << "the address's first refusal of the minute only";
    // Of the 3000 letters, a run of 200 must be in the log and a run of 300 must not, so the path
    // is cut somewhere between the two.
    EXPECT_EQ(log.find(std::string(300, 'z')), std::string::npos);
    EXPECT_NE(log.find(std::string(200, 'z')), std::string::npos);
}

// Behind a trusted proxy the console's sign-in lockout is the client's, not
// the proxy's: one client's wrong tokens lock that client alone; and the
// cookie stays Secure when the proxy was reached over TLS.
TEST_F(HttpApiTest, TheConsoleBehindAProxyCountsTheForwardedClientAndKeepsItsScheme) {
    const std::string token = "operator-token-0123456789";
    // Owned by the test because the mounted routes work on this object; it has to outlive the
    // server that calls it.
    std::unique_ptr<ConsoleService> console;
    mMount = [&](ApiServer& server) {
        ConsoleSettings settings;
        settings.OperatorToken = token;
        console = std::make_unique<ConsoleService>(settings, OpenConsoleSqliteStore(mTemp.File()));
        MountConsole(server, *console);
    };
    ApiSettings api;
    // The test's own connections come from loopback. Listing it as a proxy is what makes the
    // server believe the forwarded headers sent below.
    api.TrustedProxies = {"127.0.0.1"};
    Start(api);
    std::string cookie;
    // Signs in as if forwarded for the given client. It answers the status, or 0 when no response
    // came, and leaves the latest Set-Cookie in the shared string, so a cookie must be checked
    // before the next call.
    auto signIn = [&](const std::string& client, const std::string& given, const std::string& proto = "http") {
        httplib::Client c("127.0.0.1", mPort);
        auto r = c.Post("/v1/console/session", {{"X-Forwarded-For", client}, {"X-Forwarded-Proto", proto}},
                        Json{{"operator", "ann"}, {"token", given}}.dump(), "application/json");
        cookie = r ? r->get_header_value("Set-Cookie") : "";
        return r ? r->status : 0;
    };
    // Five wrong tokens lock this client, so its sixth attempt gets 429 even with the right token.
    // The neighbouring address, which comes through the same proxy, signs in at once.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(signIn("198.51.100.7", "wrong"), 401);
    EXPECT_EQ(signIn("198.51.100.7", token), 429);
    EXPECT_EQ(signIn("198.51.100.8", token), 200);
    EXPECT_EQ(cookie.find("Secure"), std::string::npos);
    EXPECT_EQ(signIn("198.51.100.9", token, "https"), 200);
    // Searched with the separator, so that the attribute is found and not the same letters within
    // the cookie's value.
    EXPECT_NE(cookie.find("; Secure"), std::string::npos);
    // Stopped and dropped here by hand, because the console is a local object and would otherwise
    // be destroyed while the server still had routes into it.
    TearDown();
    mServer.reset();
}

// Behind a trusted proxy each client has its own address limit; the part of
// X-Forwarded-For a client wrote itself is never believed, and a header from an
// untrusted peer is ignored.
TEST_F(HttpApiTest, ATrustedProxysForwardedAddressIsTheCallers) {
    // An unknown route counts against the address as every route does (the
    // health check is not limited): 404 while the address has requests left.
    auto health = [&](const std::string& forwarded) {
        // Reports a 404 as 200, meaning that the address limit let the request through; 0 means
        // that no answer came.
        httplib::Client client("127.0.0.1", mPort);
        auto r = client.Get("/v1/no-such-route", {{"X-Forwarded-For", forwarded}});
        return r ? (r->status == 404 ? 200 : r->status) : 0;
    };
    for (const bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        ApiSettings api;
        api.AddressPerSecond = 0.01;
        api.AddressBurst = 3;
        // Loopback is the second entry, so the peer has to be looked up in the whole list and not
        // just compared with its first entry.
        if (trusted) api.TrustedProxies = {"10.9.9.9", "127.0.0.1"};
        Start(api);
        // One request of the proxy's own (loopback) address first.
        {
            httplib::Client client("127.0.0.1", mPort);
            auto r = client.Get("/v1/no-such-route");
            EXPECT_TRUE(r && r->status == 404);
        }
        // With trust, loopback has used one of its three requests and this client starts with its
        // own three: two here, a third below, then 429. Without trust all requests fall on
        // loopback, so the one above and these two use up its burst and everything after is
        // refused.
        EXPECT_EQ(health("198.51.100.7"), 200);
        EXPECT_EQ(health("198.51.100.7"), 200);
        const int third = health("203.0.113.1, 198.51.100.7");  // a spoofed first entry
        EXPECT_EQ(third, trusted ? 200 : 429);
        EXPECT_EQ(health("203.0.113.1, 198.51.100.7"), 429);
        EXPECT_EQ(health("198.51.100.8"), trusted ? 200 : 429);
        // With trust this falls back to loopback, which has so far used one of its three requests,
        // so it passes.
        EXPECT_EQ(health("not an address"), trusted ? 200 : 429);  // the proxy's own address then
        // The next round needs a new server with the other proxy setting and full budgets.
        TearDown();
        mServer.reset();
    }
    // Only the trusted round can write this line: without trust the header is ignored and loopback
    // is the address.
    EXPECT_NE(mLogText.str().find("\"address\":\"198.51.100.8\""), std::string::npos);
}

// New accounts from one address: a burst, then 429 with Retry-After; logging
// in again to an account that exists is not a new one.
TEST_F(HttpApiTest, NewAccountsFromOneAddressAreLimited) {
    Start();
    // Asks for create_account every time, so a repeated login differs from a new account in
    // nothing but the account's existence.
    const auto login = [&](const std::string& id) {
        return Send("POST", route::Login, "",
                    Json{{"title_id", "vantorel-local"}, {"custom_id", LoginId(id)}, {"create_account", true}});
    };
    std::vector<int> statuses;
    for (int i = 0; i < 12; ++i) statuses.push_back(login("device-new-" + std::to_string(i)).Status);
    // With the default settings ten new accounts pass and the eleventh is refused.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 200, 200, 200, 200, 200, 429, 429}));
    const auto refused = login("device-new-12");
    EXPECT_EQ(refused.Code(), "rate_limited");
    EXPECT_TRUE(refused.Headers.count("Retry-After"));
    // Sent while the address has no new accounts left. It succeeds because device-new-0 was
    // created in the first round of the loop.
    EXPECT_EQ(login("device-new-0").Status, 200);
}

TEST_F(HttpApiTest, ARateOfZeroTurnsThatLimitOff) {
    ApiSettings api;
    // Rate and burst are both zero here. Read as an ordinary limit, that would let nothing
    // through; it has to mean no limit.
    api.AddressPerSecond = api.AddressBurst = 0;
    api.PlayerPerSecond = api.PlayerBurst = 0;
    Start(api);
    const auto ticket = Login("device-ann");
    // Well past the default bursts of both limits.
    int ok = 0;
    for (int i = 0; i < 250; ++i) ok += Send("GET", route::MyProfile, ticket).Status == 200;
    EXPECT_EQ(ok, 250);
}

TEST_F(HttpApiTest, OperatorEndpointsNeedTheOperatorsToken) {
    {
        Start();
        // Without a configured operator token the endpoint is off, and whatever is presented gets
        // not_configured, which a caller can tell from the forbidden of a wrong token.
        EXPECT_EQ(Send("GET", route::OperatorRemoteValues, "anything").Code(), "not_configured");
        TearDown();
        mServer.reset();
    }
    ApiSettings api;
    api.OperatorToken = "operator-token-0123456789";
    Start(api);
    std::string annId;
    const auto ann = Login("device-ann", &annId);
    EXPECT_EQ(Send("GET", route::OperatorRemoteValues).Code(), "forbidden");
    EXPECT_EQ(Send("GET", route::OperatorRemoteValues, ann).Code(), "forbidden");  // a player's ticket is not it

    // Each value travels with its type, one of each kind used here. The read through the player's
    // route further down must give back the same pair.
    const Json set = {{"values",
                       {{"starting_coins", {{"type", "double"}, {"value", 250}}},
                        {"allow_free_spins", {{"type", "bool"}, {"value", false}}},
                        {"ad_cooldown_minutes", {{"type", "integer"}, {"value", 10}}}}}};
    auto published = Send("PUT", route::OperatorRemoteValues, api.OperatorToken, set);
    ASSERT_EQ(published.Status, 200) << published.Body.dump();
    // The first publication is version 1, and the player's read must report the same number, which
    // ties the values read to the set just published.
    EXPECT_EQ(published.Body["version"], 1);
    auto read = Send("GET", route::RemoteValues, ann);
    ASSERT_EQ(read.Status, 200);
    EXPECT_EQ(read.Body["version"], 1);
    EXPECT_EQ(read.Body["values"]["allow_free_spins"], (Json{{"type", "bool"}, {"value", false}}));
    EXPECT_EQ(Send("PUT", route::RemoteValues, ann, set).Status, 404);  // players only read
    // The type says bool but the value is text: the two must agree, or the set is refused.
    auto badType = Send("PUT", route::OperatorRemoteValues, api.OperatorToken,
                        Json{{"values", {{"x", {{"type", "bool"}, {"value", "yes"}}}}}});
    EXPECT_EQ(badType.Code(), "invalid_request");

    auto player = Send("GET", route::OperatorPlayer.With(annId), api.OperatorToken);
    ASSERT_EQ(player.Status, 200);
    EXPECT_EQ(player.Body["live_sessions"], 1);
    // The answer counts the sessions it ended, here the one from Ann's login. Her ticket is
    // refused on the very next request, with no wait for the idle timeout.
    EXPECT_EQ(Send("POST", route::OperatorRevokeSessions.With(annId), api.OperatorToken, Json::object())
                  .Body["ended"],
              1);
    EXPECT_EQ(Send("GET", route::MyProfile, ann).Status, 401);
    EXPECT_EQ(StoppedServerLog().find(api.OperatorToken), std::string::npos);
}

TEST_F(HttpApiTest, AnalyticsArriveInBatches) {
    Start();
    const auto ann = Login("device-ann");
    // One report of each kind. The empty screen_class is accepted, and the answer counts reports,
    // so one request gives 3.
    const Json batch = {
        {"items",
         {{{"kind", "event"}, {"name", "hand_played"}, {"parameter", "gametype"}, {"value", "Practice"}},
          {{"kind", "user_property"}, {"name", "bet"}, {"value", "5"}},
          {{"kind", "screen"}, {"name", "Store"}, {"screen_class", ""}}}}};
    auto sent = Send("POST", route::Analytics, ann, batch);
    ASSERT_EQ(sent.Status, 200) << sent.Body.dump();
    EXPECT_EQ(sent.Body["accepted"], 3);
    // A kind outside the known ones is the batch's fault and is refused as such, not skipped in
    // silence.
    EXPECT_EQ(Send("POST", route::Analytics, ann, Json{{"items", {{{"kind", "shout"}}}}}).Code(), "invalid_request");
}

TEST(HostNames, OnlyLoopbackLiteralsAndLocalhostAreLoopback) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},   {"127.8.9.10", true},  {"localhost", true},          {"::1", true},
        {"[::1]", true},       {"127.foo", false},    {"127.0.0.1.example.org", false}, {"10.0.0.1", false},
        {"0.0.0.0", false},    {"::", false},         {"localhost.example.org", false},
    };
    for (const auto& [host, loopback] : cases) EXPECT_EQ(IsLoopbackHost(host), loopback) << host;
}

// A page whose name was rebound to the server's address sends its own name
// in Host: refused; address literals, localhost and the server's names pass.
TEST_F(HttpApiTest, AHostHeaderThatIsNotOneOfTheServersNamesIsRefused) {
    ApiSettings api;
    // Written in lower case and without a port. The cases below must match it regardless of case,
    // with a port and with the final dot of a fully qualified name.
    api.ServerNames = {"games.example.org"};
    Start(api);
    const std::pair<std::string, int> cases[] = {
        {"evil.example", 421},       {"127.0.0.1", 200},   {"localhost:8080", 200},
        {"Games.Example.org:443", 200}, {"games.example.org.", 200}, {"127.foo", 421},
        {"[::1]:80", 200},
    };
    for (const auto& [host, status] : cases) {
        // Sent raw so that the Host header reaches the server exactly as the case spells it,
        // whatever address the socket is connected to.
        const auto answer = RawExchange(mPort, "GET /v1/health HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(Statuses(answer), std::vector<int>{status}) << host;
    }
}

// Analytics have a budget of reports per player and per address, and the coin
// fields are whole numbers within what the game grants.
TEST_F(HttpApiTest, AnalyticsHaveABudgetAndCoinsWithinTheGamesAmounts) {
    ApiSettings api;
    // So slow that no budget comes back during the test: a player has 150 reports in all and the
    // address 250.
    api.AnalyticsPlayerPerMinute = api.AnalyticsAddressPerMinute = 0.01;
    api.AnalyticsPlayerBurst = 150;
    api.AnalyticsAddressBurst = 250;
    Start(api);
    const auto coins = [](const char* name, const Json& value) {
        return Json{{"items", {{{"kind", "event"}, {"name", name}, {"parameter", "coins"}, {"value", value}}}}};
    };
    const auto ann = Login("device-ann-coins");
    // A float with a whole value, 50.0, passes while 50.5 does not. The last row has the same
    // "coins" parameter and the same 1e300 as a refused one, so it is the event's name that
    // decides whether the coin rules apply.
    const std::pair<Json, int> cases[] = {
        {coins("free_refill", 50), 200},          {coins("free_refill", 50.0), 200},
        {coins("free_wheel_spin", 250), 200},     {coins("free_refill", 1e300), 400},
        {coins("free_refill", -5), 400},          {coins("free_refill", 50.5), 400},
        {coins("free_wheel_spin", 2000000), 400}, {coins("free_refill", "fifty"), 400},
        {coins("hand_played", 1e300), 200},  // not coins: any finite number
    };
    for (const auto& [batch, status] : cases) EXPECT_EQ(Send("POST", route::Analytics, ann, batch).Status, status) << batch;

    Json hundred = Json{{"items", Json::array()}};
    for (int i = 0; i < 100; ++i) hundred["items"].push_back({{"kind", "event"}, {"name", "hand_played"}});
    const auto bea = Login("device-bea-budget");
    // The budget counts reports, not requests: this batch takes 100 of Bea's 150, and the second
    // needs 100 where 50 are left, so it is refused as a whole.
    EXPECT_EQ(Send("POST", route::Analytics, bea, hundred).Status, 200);
    auto over = Send("POST", route::Analytics, bea, hundred);  // 200 of the player's 150
    EXPECT_EQ(over.Status, 429);
    EXPECT_TRUE(over.Headers.count("Retry-After"));
    const auto cid = Login("device-cid-budget");
    // Passes only if Bea's refused batch took nothing from the address: Ann's few reports, Bea's
    // 100 and these 100 stay below 250, and another 100 would not.
    EXPECT_EQ(Send("POST", route::Analytics, cid, hundred).Status, 200);
    // A new player with a full budget of 150 is refused all the same, because the address has
    // fewer than 50 reports left.
    EXPECT_EQ(Send("POST", route::Analytics, Login("device-dee-budget"), hundred).Status, 429);  // the address's 250
}

TEST_F(HttpApiTest, PlainHttpIsOnlyServedOnLoopbackUnlessAllowed) {
    BackendSettings backend;
    backend.DatabasePath = mTemp.File();
    // Opened directly instead of through Start, since here the bind itself has to fail and its
    // error is what the test reads.
    auto service = BackendService::Open(backend);
    ASSERT_TRUE(service.Ok());
    ApiSettings api;
    api.Host = "0.0.0.0";
    api.Port = 0;
    ApiServer open(*service.Value(), api, mServerLog);
    auto refused = open.Bind();
    ASSERT_FALSE(refused.Ok());
    EXPECT_NE(refused.Error().Message.find("loopback"), std::string::npos);
    // Half a TLS configuration must stop the server from binding; falling back to plain HTTP would
    // hide the mistake.
    api.TlsCertFile = "cert.pem";  // a certificate without its key
    ApiServer half(*service.Value(), api, mServerLog);
    EXPECT_FALSE(half.Bind().Ok());
}

// A self-signed certificate for localhost, written as PEM files.
void WriteSelfSigned(const std::filesystem::path& cert, const std::filesystem::path& key) {
    // A new key on every call, so two certificates written one after the other differ even when
    // made within the same second.
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x509 = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Valid from now for 3600 seconds, which is ample for one test.
    X509_gmtime_adj(X509_getm_notBefore(x509), 0);
    X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    // The first -1 lets the library measure the text, the second appends the entry at the end of
    // the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    // The issuer is the subject itself, which is what makes the certificate self-signed.
    X509_set_issuer_name(x509, name);
    // Signing comes last because the signature covers all the fields set above; a later change
    // would make it invalid.
    X509_sign(x509, pkey, EVP_sha256());
    FILE* c = std::fopen(cert.string().c_str(), "wb");
    PEM_write_X509(c, x509);
    std::fclose(c);
    FILE* k = std::fopen(key.string().c_str(), "wb");
    // Written without a cipher or passphrase, so the server can load the key without asking for
    // one.
    PEM_write_PrivateKey(k, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    X509_free(x509);
    EVP_PKEY_free(pkey);
}

std::string FileText(const std::filesystem::path& file) {
    // A file that cannot be opened gives an empty string, so a comparison with a real certificate
    // fails.
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The certificate the server shows to a new TLS connection, as PEM.
std::string PeerCertificate(int port) {
    // A client context does not verify the peer unless told to, so the handshake succeeds with a
    // self-signed certificate. If the connection or the handshake fails, the result stays empty.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    SSL* ssl = SSL_new(context);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string pem;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        SSL_set_fd(ssl, fd);
        if (SSL_connect(ssl) == 1)
            if (X509* peer = SSL_get1_peer_certificate(ssl)) {
                BIO* bio = BIO_new(BIO_s_mem());
                // Written by the same PEM routine that made the file, so the text can be compared
                // directly with the file's content.
                PEM_write_bio_X509(bio, peer);
                char* data = nullptr;
                const long n = BIO_get_mem_data(bio, &data);
                // The data still belongs to the BIO, so it is copied before the BIO is freed.
                pem.assign(data, static_cast<std::size_t>(n));
                BIO_free(bio);
                // The get1 call handed over a reference of its own, which has to be released here.
                X509_free(peer);
            }
    }
    SSL_free(ssl);
    SSL_CTX_free(context);
    close(fd);
    return pem;
}

// A reload (SIGHUP) with a renewed certificate: new connections get the new one,
// a client on its kept-alive connection and its login go on; a pair that cannot
// be used is refused and the old one stays.
TEST_F(HttpApiTest, AReloadTakesANewCertificateWhileAClientKeepsItsSession) {
    const auto cert = CertFile(), key = KeyFile();
    const ApiSettings api = TlsSettings();
    Start(api);
    const std::string first = PeerCertificate(mPort);
    // Fixes the starting point: the server shows the certificate that is on disk now, so a later
    // difference comes from the reload.
    ASSERT_EQ(first, FileText(cert));

    httplib::SSLClient client("127.0.0.1", mPort);
    client.enable_server_certificate_verification(false);
    // The requests before and after the reload are to share one connection, and that connection's
    // handshake was made with the old certificate.
    client.set_keep_alive(true);
    auto login = client.Post(route::Login, Json{{"title_id", "vantorel-local"}, {"custom_id", LoginId("device-tls")},
                                               {"create_account", true}}.dump(),
                             "application/json");
    ASSERT_TRUE(login && login->status == 200);
    const std::string ticket = Json::parse(login->body)["session_ticket"];
    const httplib::Headers bearer = {{"Authorization", "Bearer " + ticket}};

    WriteSelfSigned(cert, key);  // renewed in place, as certificate tools do
    // Guards the test itself: with identical files, the check for the new certificate would pass
    // without any reload.
    ASSERT_NE(FileText(cert), first);
    std::vector<std::string> failed;
    // The settings object is the same as at the start, so the only change is in the files'
    // content, and the reload has to read them again to notice it.
    const auto applied = mServer->Reload(api, failed);
    // The message is evaluated only when the check fails, that is when the list has a first
    // element.
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_NE(std::find(applied.begin(), applied.end(), "tls"), applied.end());
    EXPECT_EQ(PeerCertificate(mPort), FileText(cert));
    auto profile = client.Get(route::MyProfile, bearer);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->status, 200);

    const std::string renewed = FileText(cert);
    // The certificate stays good and only the key is spoilt. The temporary stream closes at the
    // end of this statement, so the text is on disk before the reload reads it.
    std::ofstream(key) << "not a key";
    failed.clear();
    mServer->Reload(api, failed);
    // Asserted because the next line reads the first element.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0].find("the previous certificate stays"), std::string::npos) << failed[0];
    EXPECT_EQ(PeerCertificate(mPort), renewed);
}

TEST_F(HttpApiTest, TlsServesTheSameApi) {
    const auto cert = CertFile();
    Start(TlsSettings());
    httplib::SSLClient client("127.0.0.1", mPort);
    client.set_ca_cert_path(cert.string().c_str());
    client.enable_server_certificate_verification(false);
    auto result = client.Get(route::Health);
    // Tries again up to 100 times, 10 ms apart, in case the first request comes before the server
    // is ready.
    for (int i = 0; i < 100 && !result; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = client.Get(route::Health);
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(Json::parse(result->body)["tls"], true);
    // 31536000 seconds are 365 days.
    EXPECT_EQ(result->get_header_value("Strict-Transport-Security"), "max-age=31536000");
    // TLS 1.2 only with forward secrecy and authenticated encryption; nothing older.
    struct Offer {
        // One client offer and whether the server should take it. A null cipher list leaves the
        // library's default, as for TLS 1.3, whose suites are not set through this list.
        const char* what;
        int version;
        const char* ciphers;
        bool accepted;
    };
    // Each refused TLS 1.2 row lacks one property: the first has GCM but no ephemeral key
    // exchange, the second has ECDHE but uses CBC. For TLS 1.1 the security level is lowered to 0,
    // since at a higher one the client library might decline by itself and the server's refusal
    // would go untested.
    const Offer offers[] = {
        {"TLS 1.3", TLS1_3_VERSION, nullptr, true},
        {"TLS 1.2 ECDHE with GCM", TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", true},
        {"TLS 1.2 RSA key exchange", TLS1_2_VERSION, "AES128-GCM-SHA256", false},
        {"TLS 1.2 ECDHE with CBC", TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA256", false},
        {"TLS 1.1", TLS1_1_VERSION, "DEFAULT:@SECLEVEL=0", false},
    };
    for (const auto& offer : offers) {
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        // Minimum and maximum are the same version, so the handshake cannot succeed by settling on
        // another one.
        SSL_CTX_set_min_proto_version(context, offer.version);
        SSL_CTX_set_max_proto_version(context, offer.version);
        if (offer.ciphers) SSL_CTX_set_cipher_list(context, offer.ciphers);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(mPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        EXPECT_EQ(SSL_connect(ssl) == 1, offer.accepted) << offer.what;
        SSL_free(ssl);
        // SSL_set_fd does not pass ownership of the descriptor, so freeing the SSL object leaves
        // it open and it is closed here.
        close(fd);
        SSL_CTX_free(context);
    }
    // Plain HTTP on the TLS port gets no answer.
    httplib::Client plain("127.0.0.1", mPort);
    // Bounds the wait in case the server neither answers nor closes.
    plain.set_read_timeout(2, 0);
    auto none = plain.Get(route::Health);
    EXPECT_TRUE(!none || none->status != 200);
}

// Handshakes that stall (nothing sent, or a ClientHello's record header and no
// more) hold no thread: others are served meanwhile, and the head's deadline
// closes them.
TEST_F(HttpApiTest, StalledTlsHandshakesAreClosedAtTheDeadlineWhileOthersAreServed) {
    ApiSettings api = TlsSettings();
    // One second instead of the default, so that the stalled handshakes run out soon.
    api.TimeoutSeconds = 1;
    Start(api);

    // More stalled handshakes than the server has I/O and worker threads together.
    constexpr int kStalled = 40;
    std::vector<int> stalled;
    for (int i = 0; i < kStalled; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(mPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // A handshake record of 512 bytes announced, 5 sent; or nothing at all.
        if (i % 2 == 0) {
            // The length is given as a number because the last byte is zero, where a string
            // function would stop counting. The final two bytes, 02 00, announce the 512.
            ASSERT_EQ(send(fd, "\x16\x03\x01\x02\x00", 5, 0), 5);
        }
        // Kept open and silent until the loop below, so all 40 are pending while the real request
        // is made.
        stalled.push_back(fd);
    }
    const auto stalledAt = std::chrono::steady_clock::now();
    httplib::SSLClient client("127.0.0.1", mPort);
    client.enable_server_certificate_verification(false);
    // Needs a complete handshake of its own, so it can succeed only if the 40 pending ones have
    // not taken every thread.
    const auto health = client.Get(route::Health);
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // The stalled ones were still open while it was served (before their deadline),
    // and each is closed by the server afterwards; the test waits 10 s at most.
    const bool servedBeforeTheDeadline = std::chrono::steady_clock::now() - stalledAt < std::chrono::milliseconds(900);
    // One common end for all the sockets, so the wait is 10 seconds in total and not for each.
    const auto waitUntil = stalledAt + std::chrono::seconds(10);
    int closed = 0;
    for (const int fd : stalled) {
        pollfd watch{fd, POLLIN, 0};
        // Checked only if the real request was done within 900 ms; on a slow machine the deadline
        // may have passed already and an open socket proves nothing. The first socket is the
        // oldest and so the first one due. With a timeout of 0, a result of 0 means neither data
        // nor a close.
        if (servedBeforeTheDeadline && fd == stalled.front()) {
            EXPECT_EQ(poll(&watch, 1, 0), 0) << "closed before its deadline";
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(waitUntil - std::chrono::steady_clock::now());
        // The remaining time is held at zero or above, because poll takes a negative timeout as
        // waiting for ever.
        if (poll(&watch, 1, static_cast<int>(std::max<std::int64_t>(0, left.count()))) == 1) {
            char byte = 0;
            // Readable can mean data or a close. Zero or an error from recv means that the server
            // ended the connection; a byte of data would leave it uncounted.
            if (recv(fd, &byte, 1, 0) <= 0) ++closed;
        }
        close(fd);
    }
    EXPECT_EQ(closed, kStalled);
    // The same client asks once more, to show that closing the 40 has left the server working.
    const auto after = client.Get(route::Health);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

}  // namespace
