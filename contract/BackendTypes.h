#pragma once
// Requests and answers of the backend's operations: plain data, so the same
// structs can be filled from an in-process call or from a network request.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

struct Empty {};

struct LoginRequest {
    std::string TitleId;
    bool CreateAccount = false;
    std::string CustomId;
};
struct LoginResponse {
    std::string PlayerId;
    bool NewlyCreated = false;
    // Proof of the login that every later call of this player passes back.
    std::string SessionTicket;
    // Set when the login's identifier was shorter than the backend now takes: the
    // identifier to log in with from now on. The old one works until the new one is used.
    std::string NewCustomId;
};

struct ProfileRequest {
    std::string PlayerId;  // empty: the calling player
};
struct ProfileResponse {
    std::string PlayerId;
    std::string DisplayName;  // empty when the player has none
};

struct DisplayNameRequest {
    std::string DisplayName;
};
struct DisplayNameResponse {
    std::string DisplayName;  // as stored (trimmed)
};

struct UpdateUserDataRequest {
    std::map<std::string, std::string> Data;
};
struct GetUserDataRequest {
    std::vector<std::string> Keys;  // empty: every key of the player
};
struct GetUserDataResponse {
    std::map<std::string, std::string> Data;  // only the keys the player has
};

struct Statistic {
    std::string Name;
    std::int32_t Value = 0;
};
struct GetStatisticsRequest {
    std::vector<std::string> Names;  // empty: every statistic of the player
};
struct GetStatisticsResponse {
    std::vector<Statistic> Statistics;  // only the statistics the player has
};
struct UpdateStatisticsRequest {
    std::vector<Statistic> Statistics;
};

struct LeaderboardRequest {
    std::string StatisticName;
    int StartPosition = 0;
    int MaxResultsCount = 0;
};
struct LeaderboardAroundPlayerRequest {
    std::string StatisticName;
    int MaxResultsCount = 0;
};
struct LeaderboardRow {
    int Position = 0;  // 0 is the best
    std::int32_t Value = 0;
    std::string DisplayName;
    std::string PlayerId;
};
struct LeaderboardResponse {
    std::vector<LeaderboardRow> Rows;
};

struct GooglePlayPurchaseRequest {
    std::string CurrencyCode;
    std::uint32_t PurchasePrice = 0;  // hundredths of the currency
    std::string ReceiptJson;
    std::string Signature;  // base64
};

using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;
struct RemoteValuesResponse {
    std::int64_t Version = 0;  // 0: nothing published yet
    std::map<std::string, RemoteValue> Values;
};
struct PublishRemoteValuesRequest {
    std::map<std::string, RemoteValue> Values;  // the whole new set
    // Set: published only while this is still the newest version (0: none yet),
    // else refused as a conflict; checked by the database, so across processes.
    std::optional<std::int64_t> BaseVersion = std::nullopt;
};

using AnalyticsValue = std::variant<std::string, std::int64_t, double>;
// One report: an event (name, optional parameter and value), a user property
// (name, text value), the user id (value) or the current screen (name, class).
struct AnalyticsItem {
    enum class Kind { Event, UserProperty, UserId, Screen };
    Kind What = Kind::Event;
    std::string Name;
    std::string Parameter;
    std::optional<AnalyticsValue> Value;
    std::string ScreenClass;
    std::string ClientTime;  // the sender's clock, as it wrote it
};
struct AnalyticsBatch {
    std::vector<AnalyticsItem> Items;
};
struct AnalyticsResponse {
    int Accepted = 0;
};

// A timed game, started at the backend, which deals it from its seed.
struct StartTimedGameRequest {
    std::string Board;  // the statistic of the game's mode, e.g. "Top 3 minutes"
};
struct TimedGameStart {
    std::string GameId;
    int Seconds = 0;         // of play
    std::uint32_t Seed = 0;  // of every deal of the game
};
// The table's pace, which the backend checks records against: each revealed
// card waits this long, the five of a deal and the replaced ones of a draw.
// Timed games always deal at this pace.
constexpr std::chrono::milliseconds kRevealStep{140};
struct TimedHand {
    std::uint8_t Held = 0;  // bit p: the card at position p (0..4) was held
    std::int64_t AtMs = 0;  // the draw, in milliseconds since the game's start on its steady clock
};
// The end of a timed game: one entry per hand drawn, in order.
struct TimedGameRecord {
    std::string GameId;
    std::vector<TimedHand> Hands;
};
// The backend's own replay of the record, and the player's best on the board after it.
struct TimedGameResult {
    int Hands = 0;
    int Mistakes = 0;
    int Score = 0;
    std::int32_t Best = 0;
};

// How many records of a timed board were refused for one reason (a stable error code).
struct RefusalCount {
    std::string Board;
    std::string Reason;
    std::int64_t Count = 0;
};

struct PlayerLookupResponse {
    std::string PlayerId;
    std::string DisplayName;
    std::string CreatedAt;
    std::string LastLoginAt;
    std::int64_t UserDataKeys = 0;
    std::int64_t UserDataBytes = 0;
    std::vector<Statistic> Statistics;
    std::int64_t Purchases = 0;
    std::int64_t LiveSessions = 0;
};

}  // namespace server
