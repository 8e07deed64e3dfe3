#include "platform/services/RemoteBackend.h"

#include "contract/Wire.h"

namespace engine {
namespace {

using Json = nlohmann::json;
namespace wire = server::wire;
namespace route = server::route;
using server::Outcome;

std::string Query(const char* name, const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) out += (out.empty() ? "?" : "&") + std::string(name) + "=" + route::Encode(v);
    return out;
}

Outcome<server::Empty> Nothing(const Json&) { return server::Empty{}; }

}  // namespace

RemoteBackend::RemoteBackend(std::shared_ptr<ServerConnection> connection)
    : mConnection(std::move(connection)), mClient(mConnection->MakeClient()) {}

RemoteBackend::~RemoteBackend() = default;

template <class Read>
auto RemoteBackend::Exchange(const std::string& method, const std::string& path, const std::optional<Json>& body,
                             Read read) -> decltype(read(Json())) {
    auto answer = mConnection->Send(*mClient, method, path, body);
    if (!answer.Ok()) return server::Fail(answer.Code, answer.Problem);
    auto parsed = read(answer.Body);
    if (!parsed)
        return server::Fail(server::ErrorCode::Internal,
                            "The game server's answer cannot be read: " + parsed.Error().Message);
    return parsed;
}

Outcome<server::LoginResponse> RemoteBackend::LoginWithCustomId(const server::LoginRequest& request) {
    auto answer = mConnection->Send(*mClient, "POST", route::Login, wire::ToJson(request), false);
    if (!answer.Ok()) return server::Fail(answer.Code, answer.Problem);
    auto response = wire::ReadLoginResponse(answer.Body);
    if (response) mConnection->SetSession(request, response.Value().SessionTicket);
    return response;
}

Outcome<server::ProfileResponse> RemoteBackend::GetPlayerProfile(const std::string&,
                                                                 const server::ProfileRequest& request) {
    const std::string path =
        request.PlayerId.empty() ? route::MyProfile : route::PlayerProfile.With(request.PlayerId);
    return Exchange("GET", path, std::nullopt, wire::ReadProfile);
}

Outcome<server::DisplayNameResponse> RemoteBackend::UpdateDisplayName(const std::string&,
                                                                      const server::DisplayNameRequest& request) {
    return Exchange("PUT", route::MyDisplayName, wire::ToJson(request), wire::ReadDisplayNameResponse);
}

Outcome<server::Empty> RemoteBackend::UpdateUserData(const std::string&, const server::UpdateUserDataRequest& request) {
    return Exchange("PATCH", route::MyData, wire::ToJson(request), Nothing);
}

Outcome<server::GetUserDataResponse> RemoteBackend::GetUserData(const std::string&,
                                                                const server::GetUserDataRequest& request) {
    return Exchange("GET", route::MyData + Query("key", request.Keys), std::nullopt, wire::ReadUserData);
}

Outcome<server::Empty> RemoteBackend::UpdatePlayerStatistics(const std::string&,
                                                             const server::UpdateStatisticsRequest& request) {
    return Exchange("POST", route::MyStatistics, wire::ToJson(request), Nothing);
}

Outcome<server::GetStatisticsResponse> RemoteBackend::GetPlayerStatistics(const std::string&,
                                                                          const server::GetStatisticsRequest& request) {
    return Exchange("GET", route::MyStatistics + Query("name", request.Names), std::nullopt, wire::ReadStatistics);
}

Outcome<server::TimedGameStart> RemoteBackend::StartTimedGame(const std::string&,
                                                              const server::StartTimedGameRequest& request) {
    return Exchange("POST", route::TimedGames, wire::ToJson(request), wire::ReadTimedGameStart);
}

Outcome<server::TimedGameResult> RemoteBackend::SendTimedGameRecord(const std::string&,
                                                                    const server::TimedGameRecord& record) {
    return Exchange("POST", route::TimedGameRecord.With(record.GameId), wire::ToJson(record),
                    wire::ReadTimedGameResult);
}

Outcome<server::LeaderboardResponse> RemoteBackend::GetLeaderboard(const std::string&,
                                                                   const server::LeaderboardRequest& request) {
    const std::string path = route::Leaderboard.With(request.StatisticName) + "?start=" + std::to_string(request.StartPosition) +
                             "&count=" + std::to_string(request.MaxResultsCount);
    return Exchange("GET", path, std::nullopt, wire::ReadLeaderboard);
}

Outcome<server::LeaderboardResponse> RemoteBackend::GetLeaderboardAroundPlayer(
    const std::string&, const server::LeaderboardAroundPlayerRequest& request) {
    const std::string path = route::LeaderboardAroundMe.With(request.StatisticName) + "?count=" + std::to_string(request.MaxResultsCount);
    return Exchange("GET", path, std::nullopt, wire::ReadLeaderboard);
}

Outcome<server::Empty> RemoteBackend::ValidateGooglePlayPurchase(const std::string&,
                                                                 const server::GooglePlayPurchaseRequest& request) {
    return Exchange("POST", route::GooglePlayPurchases, wire::ToJson(request), Nothing);
}

Outcome<server::RemoteValuesResponse> RemoteBackend::GetRemoteValues(const std::string&) {
    return Exchange("GET", route::RemoteValues, std::nullopt, wire::ReadRemoteValues);
}

Outcome<server::AnalyticsResponse> RemoteBackend::RecordAnalytics(const std::string&,
                                                                  const server::AnalyticsBatch& batch) {
    return Exchange("POST", route::Analytics, wire::ToJson(batch), wire::ReadAnalyticsResponse);
}

HttpBackendClient::HttpBackendClient(std::shared_ptr<ServerConnection> connection)
    : BackendClient(
          [connection]() -> server::Outcome<std::unique_ptr<server::Backend>> {
              return std::unique_ptr<server::Backend>(std::make_unique<RemoteBackend>(connection));
          },
          "The game server call failed") {}

}  // namespace engine
