#pragma once
// Requests and answers of the backend's operations: plain data, so the same
// structs can be filled from an in-process call or from a network request.

#include <cstdint>
#include <map>
#include <string>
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

}  // namespace server
