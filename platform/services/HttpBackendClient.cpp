/*
 * Turns backend calls into JSON requests over HTTP. On the calling thread the public methods copy
 * what they need from the request into a path or a JSON body; Enqueue then hands a job to the
 * worker, where Exchange sends it, reads the answer into a server type and converts that to the
 * game's own type. The login goes its own way, because it must store the session that the calls
 * after it rely on. Failures of sending, reading or converting all end as one message for onError.
 */
#include "platform/services/HttpBackendClient.h"

#include <httplib.h>

#include "contract/Wire.h"
#include "platform/MainThread.h"

namespace engine {
namespace {

using server::Outcome;
using Json = nlohmann::json;

// Repeats one parameter for each value: the name "key" with the values a and b gives
// "?key=a&key=b". No values give an empty string, so the path stays as it was. Only the values are
// encoded; the name must already be fit for a URL.
std::string Query(const char* name, const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "?" : "&") + std::string(name) + "=" + UrlEncode(v);
    return out;
}

// The braces fill LeaderboardEntry by position, so this order must change together with its
// fields.
LeaderboardEntry ToEntry(const server::LeaderboardRow& row) {
    return {row.Position, row.Value, row.DisplayName, row.PlayerId};
}

GetLeaderboardResult ToBoard(const server::LeaderboardResponse& r) {
    GetLeaderboardResult out;
    for (const auto& row : r.Rows) out.Leaderboard.push_back(ToEntry(row));
    return out;
}

// The reader for calls whose answer body is not used: it never fails, so the verdict of Send alone
// decides between onResult and onError.
Outcome<Json> Passthrough(const Json& body) { return body; }

}  // namespace

// The channel is made from the member mConnection, as the parameter has been moved from by then;
// mConnection must therefore stay declared before mClient.
HttpBackendClient::HttpBackendClient(std::shared_ptr<ServerConnection> connection)
    : mConnection(std::move(connection)),
      mClient(mConnection->MakeClient()),
      mWorker(std::make_unique<ServiceWorker>()) {}

// The queued jobs hold a bare this and use mClient and mConnection, so the worker has to end while
// both still exist. Handlers already posted to the main thread hold no this and may run after the
// client is gone.
HttpBackendClient::~HttpBackendClient() { mWorker.reset(); }

// At most one of the two handlers is posted for a call. Either may be empty, in which case that
// outcome is dropped silently.
template <class Result>
void HttpBackendClient::Enqueue(std::function<Outcome<Result>(httplib::Client&)> call, BackendCallback<Result> onResult,
                                BackendErrorCallback onError) {
    mWorker->Post([this, call = std::move(call), onResult = std::move(onResult), onError = std::move(onError)] {
        Outcome<Result> outcome = server::Fail(server::ErrorCode::Internal, "The game server call failed");
        try {
            // An exception thrown while sending, reading or converting becomes an ordinary error
            // here, so it does not escape into the worker and the caller still hears of it.
            outcome = call(*mClient);
        } catch (const std::exception& e) {
            outcome =
                server::Fail(server::ErrorCode::Internal, std::string("The game server call failed: ") + e.what());
        }
        if (outcome.Ok()) {
            if (onResult) MainThread::Post([onResult, value = std::move(outcome.Value())] { onResult(value); });
        } else if (onError) {
            MainThread::Post([onError, error = BackendError{outcome.Error().Message}] { onError(error); });
        }
    });
}

// Joins the steps shared by all calls but the login. Read takes the JSON body and gives an Outcome
// of the server type; Convert takes that type and gives Result. The first step that fails ends the
// exchange, so Convert only sees what Read accepted.
template <class Result, class Read, class Convert>
Outcome<Result> HttpBackendClient::Exchange(httplib::Client& client, const std::string& method, const std::string& path,
                                            const std::optional<Json>& body, Read read, Convert convert) {
    auto answer = mConnection->Send(client, method, path, body);
    if (!answer.Ok()) return server::Fail(answer.Code, answer.Problem);
    auto parsed = read(answer.Body);
    // The server did answer here, but in a form the reader refuses; this counts as an internal
    // error, with the reader's reason kept in the message.
    if (!parsed)
        return server::Fail(server::ErrorCode::Internal,
                            "The game server's answer cannot be read: " + parsed.Error().Message);
    return convert(parsed.Value());
}

void HttpBackendClient::LoginWithCustomId(const LoginWithCustomIdRequest& request,
                                          BackendCallback<LoginResult> onResult, BackendErrorCallback onError) {
    // A copy, since the job runs after this method has returned and the caller's request may be
    // gone.
    const server::LoginRequest login{request.TitleId, request.CreateAccount, request.CustomId};
    Enqueue<LoginResult>(
        [this, login](httplib::Client& client) -> Outcome<LoginResult> {
            auto answer = mConnection->Send(client, "POST", "/v1/login", server::wire::ToJson(login), false);
            if (!answer.Ok()) return server::Fail(answer.Code, answer.Problem);
            auto response = server::wire::ReadLoginResponse(answer.Body);
            if (!response) return response.Error();
            // Set on the worker before the next job starts, so calls queued right after the login,
            // without waiting for its result, already find the session. The login request goes
            // along with the ticket because logging in again needs it.
            mConnection->SetSession(login, response.Value().SessionTicket);
            return LoginResult{response.Value().PlayerId, response.Value().NewlyCreated};
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::GetPlayerProfile(const GetPlayerProfileRequest& request,
                                         BackendCallback<PlayerProfile> onResult, BackendErrorCallback onError) {
    // An empty id asks for the player's own profile. Any other is encoded, so a slash or a
    // question mark in an id cannot change the path.
    const std::string path =
        request.PlayerId.empty() ? "/v1/me/profile" : "/v1/players/" + UrlEncode(request.PlayerId) + "/profile";
    Enqueue<PlayerProfile>(
        [this, path](httplib::Client& client) {
            return Exchange<PlayerProfile>(client, "GET", path, std::nullopt, server::wire::ReadProfile,
                                           [](const server::ProfileResponse& r) {
                                               return PlayerProfile{r.PlayerId, r.DisplayName};
                                           });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                                   BackendCallback<UpdateDisplayNameResult> onResult,
                                                   BackendErrorCallback onError) {
    const Json body = server::wire::ToJson(server::DisplayNameRequest{request.DisplayName});
    Enqueue<UpdateDisplayNameResult>(
        [this, body](httplib::Client& client) {
            return Exchange<UpdateDisplayNameResult>(
                client, "PUT", "/v1/me/display-name", body, server::wire::ReadDisplayNameResponse,
                [](const server::DisplayNameResponse& r) { return UpdateDisplayNameResult{r.DisplayName}; });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                       BackendErrorCallback onError) {
    const Json body = server::wire::ToJson(server::UpdateUserDataRequest{request.Data});
    Enqueue<EmptyResult>(
        [this, body](httplib::Client& client) {
            return Exchange<EmptyResult>(client, "PATCH", "/v1/me/data", body, Passthrough,
                                         [](const Json&) { return EmptyResult{}; });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                                    BackendErrorCallback onError) {
    const std::string path = "/v1/me/data" + Query("key", request.Keys);
    Enqueue<GetUserDataResult>(
        [this, path](httplib::Client& client) {
            return Exchange<GetUserDataResult>(client, "GET", path, std::nullopt, server::wire::ReadUserData,
                                               [](const server::GetUserDataResponse& r) {
                                                   GetUserDataResult out;
                                                   // Only keys in the answer get a record, so a
                                                   // requested key the server leaves out is missing
                                                   // from Data rather than empty.
                                                   for (const auto& [k, v] : r.Data) out.Data[k] = UserDataRecord{v};
                                                   return out;
                                               });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                            BackendCallback<GetPlayerStatisticsResult> onResult,
                                            BackendErrorCallback onError) {
    const std::string path = "/v1/me/statistics" + Query("name", request.StatisticNames);
    Enqueue<GetPlayerStatisticsResult>(
        [this, path](httplib::Client& client) {
            return Exchange<GetPlayerStatisticsResult>(client, "GET", path, std::nullopt, server::wire::ReadStatistics,
                                                       [](const server::GetStatisticsResponse& r) {
                                                           GetPlayerStatisticsResult out;
                                                           for (const auto& s : r.Statistics)
                                                               out.Statistics.push_back({s.Name, s.Value});
                                                           return out;
                                                       });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                               BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) {
    server::UpdateStatisticsRequest update;
    for (const auto& s : request.Statistics) update.Statistics.push_back({s.StatisticName, s.Value});
    const Json body = server::wire::ToJson(update);
    Enqueue<EmptyResult>(
        [this, body](httplib::Client& client) {
            return Exchange<EmptyResult>(client, "POST", "/v1/me/statistics", body, Passthrough,
                                         [](const Json&) { return EmptyResult{}; });
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::GetLeaderboard(const GetLeaderboardRequest& request,
                                       BackendCallback<GetLeaderboardResult> onResult, BackendErrorCallback onError) {
    // The name is encoded as part of the path; the numbers go as they are, with no range check
    // here. For the name score, start 10 and count 5 this is
    // "/v1/leaderboards/score?start=10&count=5".
    const std::string path = "/v1/leaderboards/" + UrlEncode(request.StatisticName) +
                             "?start=" + std::to_string(request.StartPosition) +
                             "&count=" + std::to_string(request.MaxResultsCount);
    Enqueue<GetLeaderboardResult>(
        [this, path](httplib::Client& client) {
            return Exchange<GetLeaderboardResult>(client, "GET", path, std::nullopt, server::wire::ReadLeaderboard,
                                                  ToBoard);
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                                   BackendCallback<GetLeaderboardResult> onResult,
                                                   BackendErrorCallback onError) {
    // No player id is sent, so whose surroundings are meant follows from the session.
    const std::string path = "/v1/leaderboards/" + UrlEncode(request.StatisticName) +
                             "/around-me?count=" + std::to_string(request.MaxResultsCount);
    Enqueue<GetLeaderboardResult>(
        [this, path](httplib::Client& client) {
            return Exchange<GetLeaderboardResult>(client, "GET", path, std::nullopt, server::wire::ReadLeaderboard,
                                                  ToBoard);
        },
        std::move(onResult), std::move(onError));
}

void HttpBackendClient::ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                                   BackendCallback<EmptyResult> onResult,
                                                   BackendErrorCallback onError) {
    // Filled by position: currency, price, receipt, signature. Receipt and signature are passed on
    // without being checked here, so only the server's answer tells whether the purchase counts,
    // and a refusal arrives in onError.
    const Json body = server::wire::ToJson(server::GooglePlayPurchaseRequest{
        request.CurrencyCode, request.PurchasePrice, request.ReceiptJson, request.Signature});
    Enqueue<EmptyResult>(
        [this, body](httplib::Client& client) {
            return Exchange<EmptyResult>(client, "POST", "/v1/purchases/google-play", body, Passthrough,
                                         [](const Json&) { return EmptyResult{}; });
        },
        std::move(onResult), std::move(onError));
}

}  // namespace engine
