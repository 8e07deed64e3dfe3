#pragma once
// The JSON bodies of the HTTP API (/v1), in one place for the server and the
// game's client. Field names are lower_snake_case; an error body is
// {"error": {"code": "<stable code>", "message": "<text for a log>"}}.
// Readers check every field's type and answer InvalidRequest with the field's
// name when a body does not fit.

#include <nlohmann/json.hpp>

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
Json ToJson(const PublishRemoteValuesRequest& request);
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
