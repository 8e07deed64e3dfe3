#pragma once
// The game backend on a vantorel-server over HTTP: every call runs on a worker
// thread, in call order, and its answer (or error) is posted to the main thread,
// as with every service. A server that is down or too slow ends the call in its
// error handler ("The game server cannot be reached ...", "... did not answer in
// time"); the game then goes on with local data. The login's session is kept in
// the shared ServerConnection, and renewed by logging in again when the server
// has ended it (after a restart).

#include <memory>

#include "platform/BackendClient.h"
#include "platform/services/ServerConnection.h"
#include "platform/services/ServiceWorker.h"

namespace engine {

class HttpBackendClient : public BackendClient {
public:
    explicit HttpBackendClient(std::shared_ptr<ServerConnection> connection);
    // Finishes the queued calls (each bounded by the connection's timeouts).
    ~HttpBackendClient() override;

    void LoginWithCustomId(const LoginWithCustomIdRequest& request, BackendCallback<LoginResult> onResult,
                           BackendErrorCallback onError) override;
    void GetPlayerProfile(const GetPlayerProfileRequest& request, BackendCallback<PlayerProfile> onResult,
                          BackendErrorCallback onError) override;
    void UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                    BackendCallback<UpdateDisplayNameResult> onResult,
                                    BackendErrorCallback onError) override;
    void UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                        BackendErrorCallback onError) override;
    void GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                     BackendErrorCallback onError) override;
    void GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                             BackendCallback<GetPlayerStatisticsResult> onResult,
                             BackendErrorCallback onError) override;
    void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request, BackendCallback<EmptyResult> onResult,
                                BackendErrorCallback onError) override;
    void GetLeaderboard(const GetLeaderboardRequest& request, BackendCallback<GetLeaderboardResult> onResult,
                        BackendErrorCallback onError) override;
    void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                    BackendCallback<GetLeaderboardResult> onResult,
                                    BackendErrorCallback onError) override;
    void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                    BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) override;

private:
    // `call` runs on the worker and answers the result or an error message.
    template <class Result>
    void Enqueue(std::function<server::Outcome<Result>(HttpChannel&)> call, BackendCallback<Result> onResult,
                 BackendErrorCallback onError);
    template <class Result, class Read, class Convert>
    server::Outcome<Result> Exchange(HttpChannel& client, const std::string& method, const std::string& path,
                                     const std::optional<nlohmann::json>& body, Read read, Convert convert);

    std::shared_ptr<ServerConnection> mConnection;
    std::unique_ptr<HttpChannel> mClient;  // the worker's
    std::unique_ptr<ServiceWorker> mWorker;    // last: stops first
};

}  // namespace engine
