#pragma once
// The paths of the HTTP API, written once: the server's router matches them,
// the game's clients and the tests send them. A path with one variable part (a
// board, a game, a player) is its text before and after that part.

#include <string>
#include <string_view>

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
