#pragma once
// The backend while none is configured: every call answers NotConfigured with
// the reason, and the game goes on with local data.

#include <string>

#include "platform/services/AsyncBackendClient.h"

namespace engine {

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
class OfflineBackendClient : public AsyncBackendClient {
public:
    explicit OfflineBackendClient(std::string reason = "The game backend is not available (offline)");
};

}  // namespace engine
