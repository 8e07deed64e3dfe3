#pragma once
// The HTTP API (/v1) in one place for the server, the game's client and the
// tests: its paths (server::route) and its JSON bodies. Field names are lower_snake_case; an error body is
// {"error": {"code": "<stable code>", "message": "<text for a log>"}}.
// Readers check every field's type and answer InvalidRequest with the field's
// name when a body does not fit.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "contract/BackendTypes.h"
#include "contract/Outcome.h"

namespace server::wire {

using Json = nlohmann::json;

Json Error(const std::string& code, const std::string& message);
Json Error(const ServiceError& error);

// Requests (the client writes, the server reads).
Json ToJson(const LoginRequest& request);
Outcome<LoginRequest> ReadLogin(const Json& body);
Json ToJson(const DisplayNameRequest& request);
Outcome<DisplayNameRequest> ReadDisplayName(const Json& body);
Json ToJson(const UpdateUserDataRequest& request);
Outcome<UpdateUserDataRequest> ReadUserDataUpdate(const Json& body);
Json ToJson(const UpdateStatisticsRequest& request);
Outcome<UpdateStatisticsRequest> ReadStatisticsUpdate(const Json& body);
Json ToJson(const GooglePlayPurchaseRequest& request);
Outcome<GooglePlayPurchaseRequest> ReadPurchase(const Json& body);
Json ToJson(const AnalyticsBatch& batch);
Outcome<AnalyticsBatch> ReadAnalytics(const Json& body);
Outcome<PublishRemoteValuesRequest> ReadRemoteValuesPublish(const Json& body);
Json ToJson(const StartTimedGameRequest& request);
Outcome<StartTimedGameRequest> ReadTimedGameStartRequest(const Json& body);
// The record's body: {"hands": [{"held": [0, 3], "at_ms": 1234}, ...]}; the game id is in the path.
Json ToJson(const TimedGameRecord& record);
Outcome<TimedGameRecord> ReadTimedGameRecord(const Json& body);

// Answers (the server writes, the client reads).
Json ToJson(const LoginResponse& response);
Outcome<LoginResponse> ReadLoginResponse(const Json& body);
Json ToJson(const ProfileResponse& response);
Outcome<ProfileResponse> ReadProfile(const Json& body);
Json ToJson(const DisplayNameResponse& response);
Outcome<DisplayNameResponse> ReadDisplayNameResponse(const Json& body);
Json ToJson(const GetUserDataResponse& response);
Outcome<GetUserDataResponse> ReadUserData(const Json& body);
Json ToJson(const GetStatisticsResponse& response);
Outcome<GetStatisticsResponse> ReadStatistics(const Json& body);
Json ToJson(const LeaderboardResponse& response);
Outcome<LeaderboardResponse> ReadLeaderboard(const Json& body);
Json ToJson(const RemoteValuesResponse& response);
Outcome<RemoteValuesResponse> ReadRemoteValues(const Json& body);
Json ToJson(const AnalyticsResponse& response);
Outcome<AnalyticsResponse> ReadAnalyticsResponse(const Json& body);
Json ToJson(const TimedGameStart& response);
Outcome<TimedGameStart> ReadTimedGameStart(const Json& body);
Json ToJson(const TimedGameResult& response);
Outcome<TimedGameResult> ReadTimedGameResult(const Json& body);
Json ToJson(const PlayerLookupResponse& response);

// Text written straight, without building a Json first (hot answers and log
// lines), byte for byte what dump(-1, ' ', false, replace) of the Json writes.
void AppendString(std::string& out, std::string_view text);
std::string LeaderboardText(const LeaderboardResponse& response);

// The code and message of an error body; nullopt when the body is not one.
std::optional<ServiceError> ReadError(const Json& body);
// The ErrorCode of a stable code name (unknown names: Internal).
ErrorCode CodeFromName(const std::string& name);

}  // namespace server::wire

// The paths, written once: the server's router matches them, the clients and
// the tests send them. A path with one variable part (a board, a game, a
// player) is its text before and after that part.
namespace server::route {

inline const std::string Metrics = "/metrics";
inline const std::string Health = "/v1/health";
inline const std::string Ready = "/v1/ready";
inline const std::string Login = "/v1/login";
inline const std::string Logout = "/v1/logout";
inline const std::string MyProfile = "/v1/me/profile";
inline const std::string MyDisplayName = "/v1/me/display-name";
inline const std::string MyData = "/v1/me/data";
inline const std::string MyStatistics = "/v1/me/statistics";
inline const std::string TimedGames = "/v1/timed-games";
inline const std::string GooglePlayPurchases = "/v1/purchases/google-play";
inline const std::string RemoteValues = "/v1/remote-values";
inline const std::string Analytics = "/v1/analytics";
inline const std::string OperatorRemoteValues = "/v1/operator/remote-values";
inline const std::string OperatorTimedRefusals = "/v1/operator/timed-refusals";

struct Template {
    const char* Before;
    const char* After;
    // The path of one value (percent-encoded here).
    std::string With(std::string_view value) const;
    // The router's regular expression, `part` the group that matches the value.
    std::string Pattern(std::string_view part) const;
};
inline constexpr Template PlayerProfile{"/v1/players/", "/profile"};
inline constexpr Template Leaderboard{"/v1/leaderboards/", ""};
inline constexpr Template LeaderboardAroundMe{"/v1/leaderboards/", "/around-me"};
inline constexpr Template TimedGameRecord{"/v1/timed-games/", "/record"};
inline constexpr Template OperatorPlayer{"/v1/operator/players/", ""};
inline constexpr Template OperatorRevokeSessions{"/v1/operator/players/", "/revoke-sessions"};

// Percent-encoding of one path segment or query value.
std::string Encode(std::string_view text);

}  // namespace server::route
