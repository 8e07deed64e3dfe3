#pragma once
// The game's one asynchronous backend client over any synchronous backend (the
// backend's logic in process, a server over HTTP, the offline answer, the
// scriptable fake): every call queues up for one worker thread, in call order,
// and its answer or error (with the backend's code) is posted to the main
// thread, so the game sees it on a later frame. A backend that answers at once
// in memory runs on the caller's thread instead, its answers delivered later as
// it says. The session of the last successful login is kept here and passed to
// every later call.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "contract/Backend.h"
#include "platform/BackendClient.h"
#include "platform/services/ServiceWorker.h"

namespace engine {

class AsyncBackendClient : public BackendClient {
public:
    using Opener = std::function<server::Outcome<std::unique_ptr<server::Backend>>()>;

    using Delivery = ServiceCalls::Delivery;

    // `open` runs on the worker before the first call; when it fails, every call
    // answers its error. A call that throws answers "`failure`: what it threw".
    // Requests show in flight (InFlight) until their answers arrive.
    AsyncBackendClient(Opener open, std::string failure);
    // No worker: the calls run on the caller's thread and `deliver` brings their answers.
    AsyncBackendClient(Opener open, std::string failure, Delivery deliver);
    // Finishes the queued calls (their answers are still posted), then closes the backend.
    ~AsyncBackendClient() override;
    AsyncBackendClient(const AsyncBackendClient&) = delete;
    AsyncBackendClient& operator=(const AsyncBackendClient&) = delete;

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
    void StartTimedGame(const StartTimedGameRequest& request, BackendCallback<TimedGameStart> onResult,
                        BackendErrorCallback onError) override;
    void SendTimedGameRecord(const TimedGameRecord& record, BackendCallback<TimedGameResult> onResult,
                             BackendErrorCallback onError) override;

private:
    // Runs `call` on the worker with the open backend, then posts its answer or its error.
    // `name` is how the request shows while in flight (InFlight).
    template <class Result, class Call>
    void Enqueue(const char* name, Call call, BackendCallback<Result> onResult, BackendErrorCallback onError);
    // A call after the login, with its session.
    template <class Result, class Request>
    void AsPlayer(const char* name,
                  server::Outcome<Result> (server::Backend::*method)(const std::string&, const Request&),
                  const Request& request, BackendCallback<Result> onResult, BackendErrorCallback onError);
    server::Backend* Open();

    Opener mOpen;
    std::string mFailure;
    // Worker-thread state.
    std::unique_ptr<server::Backend> mBackend;
    std::optional<server::ServiceError> mOpenError;
    std::string mSessionTicket;

    ServiceCalls mCalls;
};

}  // namespace engine
