#pragma once
// The game's client of its backend: login with a custom identifier, profile and
// display name, per-player user data, statistics, leaderboards and purchase
// validation. It is the one asynchronous client over any synchronous backend
// (server::Backend: the backend's logic in process, a server over HTTP, the
// offline answer, the scriptable fake): every call returns at once and queues up
// for one worker thread, in call order, and exactly one of its two callbacks
// runs later on the main thread with the answer or the error (with the
// backend's code). A backend that answers at once in memory runs on the
// caller's thread instead, its answers delivered later as it says. After a
// successful login the client keeps the session and passes it to every later
// call, so "the logged-in player" is implied by them.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "contract/Backend.h"
#include "contract/BackendTypes.h"
#include "contract/Outcome.h"
#include "platform/ServiceWorker.h"

namespace engine {

// What the backend answered (or why there was no answer): the message for the
// log, and the code the game acts on (Unavailable, RateLimited: try later).
struct BackendError {
    std::string ErrorMessage;
    server::ErrorCode Code = server::ErrorCode::Internal;
};
using BackendErrorCallback = std::function<void(const BackendError&)>;

// The calls' requests and answers are the backend's own (contract/BackendTypes.h).
using LoginWithCustomIdRequest = server::LoginRequest;
using LoginResult = server::LoginResponse;
using GetPlayerProfileRequest = server::ProfileRequest;
using PlayerProfile = server::ProfileResponse;
using UpdateDisplayNameRequest = server::DisplayNameRequest;
using UpdateDisplayNameResult = server::DisplayNameResponse;
using server::GetUserDataRequest;
using server::UpdateUserDataRequest;
using GetUserDataResult = server::GetUserDataResponse;
using StatisticValue = server::Statistic;
using GetPlayerStatisticsRequest = server::GetStatisticsRequest;
using GetPlayerStatisticsResult = server::GetStatisticsResponse;
using UpdatePlayerStatisticsRequest = server::UpdateStatisticsRequest;
using GetLeaderboardRequest = server::LeaderboardRequest;
using GetLeaderboardAroundPlayerRequest = server::LeaderboardAroundPlayerRequest;
using LeaderboardEntry = server::LeaderboardRow;
using GetLeaderboardResult = server::LeaderboardResponse;
using ValidateGooglePlayPurchaseRequest = server::GooglePlayPurchaseRequest;
using EmptyResult = server::Empty;
using TimedGameHand = server::TimedHand;
using StartTimedGameRequest = server::StartTimedGameRequest;
using TimedGameStart = server::TimedGameStart;
using TimedGameRecord = server::TimedGameRecord;
using TimedGameResult = server::TimedGameResult;

// The result is passed by reference and may end with the call; copy whatever is needed afterwards.
template <class T>
using BackendCallback = std::function<void(const T&)>;

class BackendClient {
public:
    using Opener = std::function<server::Outcome<std::unique_ptr<server::Backend>>()>;
    using Delivery = ServiceCalls::Delivery;

    // `open` runs on the worker before the first call; when it fails, every call
    // answers its error. A call that throws answers "`failure`: what it threw".
    // Requests show in flight (InFlight) until their answers arrive.
    BackendClient(Opener open, std::string failure);
    // No worker: the calls run on the caller's thread and `deliver` brings their answers.
    BackendClient(Opener open, std::string failure, Delivery deliver);
    // Finishes the queued calls (their answers are still posted), then closes the backend.
    virtual ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    void LoginWithCustomId(const LoginWithCustomIdRequest& request, BackendCallback<LoginResult> onResult,
                           BackendErrorCallback onError);
    void GetPlayerProfile(const GetPlayerProfileRequest& request, BackendCallback<PlayerProfile> onResult,
                          BackendErrorCallback onError);
    void UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                    BackendCallback<UpdateDisplayNameResult> onResult,
                                    BackendErrorCallback onError);
    void UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                        BackendErrorCallback onError);
    void GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                     BackendErrorCallback onError);
    void GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                             BackendCallback<GetPlayerStatisticsResult> onResult,
                             BackendErrorCallback onError);
    void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request, BackendCallback<EmptyResult> onResult,
                                BackendErrorCallback onError);
    void GetLeaderboard(const GetLeaderboardRequest& request, BackendCallback<GetLeaderboardResult> onResult,
                        BackendErrorCallback onError);
    void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                    BackendCallback<GetLeaderboardResult> onResult,
                                    BackendErrorCallback onError);
    void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                    BackendCallback<EmptyResult> onResult, BackendErrorCallback onError);
    // A timed game started at the backend (its id, seconds and seed), and its
    // record at the end, which the backend replays into the board's score.
    void StartTimedGame(const StartTimedGameRequest& request, BackendCallback<TimedGameStart> onResult,
                        BackendErrorCallback onError);
    void SendTimedGameRecord(const TimedGameRecord& record, BackendCallback<TimedGameResult> onResult,
                             BackendErrorCallback onError);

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

// The backend while none is configured: every call answers NotConfigured with
// the reason, and the game goes on with local data.
class OfflineBackend : public server::Backend {
public:
    explicit OfflineBackend(std::string reason) : mReason(std::move(reason)) {}
    server::Outcome<server::LoginResponse> LoginWithCustomId(const server::LoginRequest&) override { return Fail(); }
    server::Outcome<server::ProfileResponse> GetPlayerProfile(const std::string&,
                                                              const server::ProfileRequest&) override {
        return Fail();
    }
    server::Outcome<server::DisplayNameResponse> UpdateDisplayName(const std::string&,
                                                                   const server::DisplayNameRequest&) override {
        return Fail();
    }
    server::Outcome<server::Empty> UpdateUserData(const std::string&, const server::UpdateUserDataRequest&) override {
        return Fail();
    }
    server::Outcome<server::GetUserDataResponse> GetUserData(const std::string&,
                                                             const server::GetUserDataRequest&) override {
        return Fail();
    }
    server::Outcome<server::Empty> UpdatePlayerStatistics(const std::string&,
                                                          const server::UpdateStatisticsRequest&) override {
        return Fail();
    }
    server::Outcome<server::GetStatisticsResponse> GetPlayerStatistics(const std::string&,
                                                                       const server::GetStatisticsRequest&) override {
        return Fail();
    }
    server::Outcome<server::LeaderboardResponse> GetLeaderboard(const std::string&,
                                                                const server::LeaderboardRequest&) override {
        return Fail();
    }
    server::Outcome<server::LeaderboardResponse> GetLeaderboardAroundPlayer(
        const std::string&, const server::LeaderboardAroundPlayerRequest&) override {
        return Fail();
    }
    server::Outcome<server::Empty> ValidateGooglePlayPurchase(const std::string&,
                                                              const server::GooglePlayPurchaseRequest&) override {
        return Fail();
    }
    server::Outcome<server::TimedGameStart> StartTimedGame(const std::string&,
                                                           const server::StartTimedGameRequest&) override {
        return Fail();
    }
    server::Outcome<server::TimedGameResult> SendTimedGameRecord(const std::string&,
                                                                 const server::TimedGameRecord&) override {
        return Fail();
    }
    server::Outcome<server::RemoteValuesResponse> GetRemoteValues(const std::string&) override { return Fail(); }
    server::Outcome<server::AnalyticsResponse> RecordAnalytics(const std::string&,
                                                               const server::AnalyticsBatch&) override {
        return Fail();
    }

private:
    server::ServiceError Fail() const { return {server::ErrorCode::NotConfigured, mReason}; }
    std::string mReason;
};

// The game's client of it: answers on the next frame, as every client's do.
class OfflineBackendClient : public BackendClient {
public:
    // The reason reaches callers unchanged as ErrorMessage. The constructor is explicit so that a
    // string does not silently turn into a client.
    explicit OfflineBackendClient(std::string reason = "The game backend is not available (offline)");
};

}  // namespace engine
