#pragma once
// Client of the hosted game backend: login with a custom identifier, profile and
// display name, per-player user data, statistics, leaderboards and purchase
// validation. Every call returns at once; exactly one of its two callbacks runs
// later, on the main thread (implementations post through MainThread). After a
// successful login the client keeps the session, so "the logged-in player" is
// implied by the later calls.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contract/BackendTypes.h"
#include "contract/ServiceError.h"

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

template <class T>
using BackendCallback = std::function<void(const T&)>;

class BackendClient {
public:
    virtual ~BackendClient() = default;

    virtual void LoginWithCustomId(const LoginWithCustomIdRequest& request, BackendCallback<LoginResult> onResult,
                                   BackendErrorCallback onError) = 0;
    virtual void GetPlayerProfile(const GetPlayerProfileRequest& request, BackendCallback<PlayerProfile> onResult,
                                  BackendErrorCallback onError) = 0;
    virtual void UpdateUserTitleDisplayName(const UpdateDisplayNameRequest& request,
                                            BackendCallback<UpdateDisplayNameResult> onResult,
                                            BackendErrorCallback onError) = 0;
    virtual void UpdateUserData(const UpdateUserDataRequest& request, BackendCallback<EmptyResult> onResult,
                                BackendErrorCallback onError) = 0;
    virtual void GetUserData(const GetUserDataRequest& request, BackendCallback<GetUserDataResult> onResult,
                             BackendErrorCallback onError) = 0;
    virtual void GetPlayerStatistics(const GetPlayerStatisticsRequest& request,
                                     BackendCallback<GetPlayerStatisticsResult> onResult,
                                     BackendErrorCallback onError) = 0;
    virtual void UpdatePlayerStatistics(const UpdatePlayerStatisticsRequest& request,
                                        BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) = 0;
    virtual void GetLeaderboard(const GetLeaderboardRequest& request, BackendCallback<GetLeaderboardResult> onResult,
                                BackendErrorCallback onError) = 0;
    virtual void GetLeaderboardAroundPlayer(const GetLeaderboardAroundPlayerRequest& request,
                                            BackendCallback<GetLeaderboardResult> onResult,
                                            BackendErrorCallback onError) = 0;
    virtual void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                            BackendCallback<EmptyResult> onResult, BackendErrorCallback onError) = 0;
    // A timed game started at the backend (its id, seconds and seed), and its
    // record at the end, which the backend replays into the board's score.
    virtual void StartTimedGame(const StartTimedGameRequest& request, BackendCallback<TimedGameStart> onResult,
                                BackendErrorCallback onError) = 0;
    virtual void SendTimedGameRecord(const TimedGameRecord& record, BackendCallback<TimedGameResult> onResult,
                                     BackendErrorCallback onError) = 0;
};

}  // namespace engine
