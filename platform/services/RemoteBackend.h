#pragma once
// The game backend on a vantorel-server over HTTP, as the synchronous backend
// interface: each call is one request (two when the server has ended the
// session and the connection logs in again). The session lives in the shared
// ServerConnection, which the cloud service uses too, so the session ticket
// the calls take is not used here. A server that is down or too slow answers
// Unavailable ("The game server cannot be reached ...", "... did not answer in
// time"). Calls from one thread at a time.

#include <memory>

#include "contract/Backend.h"
#include "platform/BackendClient.h"
#include "platform/services/ServerConnection.h"

namespace engine {

class RemoteBackend : public server::Backend {
public:
    explicit RemoteBackend(std::shared_ptr<ServerConnection> connection);
    ~RemoteBackend() override;

    server::Outcome<server::LoginResponse> LoginWithCustomId(const server::LoginRequest& request) override;
    server::Outcome<server::ProfileResponse> GetPlayerProfile(const std::string& sessionTicket,
                                                              const server::ProfileRequest& request) override;
    server::Outcome<server::DisplayNameResponse> UpdateDisplayName(const std::string& sessionTicket,
                                                                   const server::DisplayNameRequest& request) override;
    server::Outcome<server::Empty> UpdateUserData(const std::string& sessionTicket,
                                                  const server::UpdateUserDataRequest& request) override;
    server::Outcome<server::GetUserDataResponse> GetUserData(const std::string& sessionTicket,
                                                             const server::GetUserDataRequest& request) override;
    server::Outcome<server::Empty> UpdatePlayerStatistics(const std::string& sessionTicket,
                                                          const server::UpdateStatisticsRequest& request) override;
    server::Outcome<server::GetStatisticsResponse> GetPlayerStatistics(
        const std::string& sessionTicket, const server::GetStatisticsRequest& request) override;
    server::Outcome<server::LeaderboardResponse> GetLeaderboard(const std::string& sessionTicket,
                                                                const server::LeaderboardRequest& request) override;
    server::Outcome<server::LeaderboardResponse> GetLeaderboardAroundPlayer(
        const std::string& sessionTicket, const server::LeaderboardAroundPlayerRequest& request) override;
    server::Outcome<server::Empty> ValidateGooglePlayPurchase(
        const std::string& sessionTicket, const server::GooglePlayPurchaseRequest& request) override;
    server::Outcome<server::TimedGameStart> StartTimedGame(const std::string& sessionTicket,
                                                           const server::StartTimedGameRequest& request) override;
    server::Outcome<server::TimedGameResult> SendTimedGameRecord(const std::string& sessionTicket,
                                                                 const server::TimedGameRecord& record) override;
    server::Outcome<server::RemoteValuesResponse> GetRemoteValues(const std::string& sessionTicket) override;
    server::Outcome<server::AnalyticsResponse> RecordAnalytics(const std::string& sessionTicket,
                                                               const server::AnalyticsBatch& batch) override;

private:
    // One exchange whose answer body `read` turns into the result.
    template <class Read>
    auto Exchange(const std::string& method, const std::string& path, const std::optional<nlohmann::json>& body,
                  Read read) -> decltype(read(nlohmann::json()));

    std::shared_ptr<ServerConnection> mConnection;
    std::unique_ptr<HttpChannel> mClient;
};

// The game backend client of a vantorel-server: the asynchronous client on a RemoteBackend.
class HttpBackendClient : public BackendClient {
public:
    explicit HttpBackendClient(std::shared_ptr<ServerConnection> connection);
};

}  // namespace engine
