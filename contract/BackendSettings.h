#pragma once
// How a backend instance is set up: where its data lives, which title, app and
// products it serves, the key that signs the store's receipts, and its limits.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct BackendSettings {
    static constexpr const char* DefaultTitleId = "vantorel-local";
    static constexpr const char* DefaultPackageName = "org.vantorel.trainer";

    // The SQLite file (when no other storage is handed to BackendService::Open).
    std::filesystem::path DatabasePath;
    int ReadConnections = 4;
    bool SyncEveryCommit = false;

    // Logins naming another title are refused.
    std::string TitleId = DefaultTitleId;
    // The store's licence key that signs purchase receipts: base64 of the DER public
    // key (as the store console shows it) or a PEM block. Empty: validation fails
    // with a clear error.
    std::string GooglePlayPublicKey;
    // A receipt must name this app and one of these products.
    std::string PackageName = DefaultPackageName;
    std::vector<std::string> ProductIds = {"mini_2.99",  "standard_4.99", "advance_9.99",
                                           "gold_49.99", "micro_0.99",    "micro_1.99"};
    // The statistics (each one a leaderboard) players may post.
    std::vector<std::string> Statistics = {"Top 3 minutes", "Top 10 minutes"};
    // The boards of timed games, with their seconds of play: they take a score
    // only from the checked record of a game the backend started, never a post.
    // The game's two by default; empty: every board takes posts, unchecked.
    std::map<std::string, int> TimedBoards = {{"Top 3 minutes", 180}, {"Top 10 minutes", 600}};
    // A record may arrive this much later than the backend's clock allows, for
    // the network; and not later than the limit after its game's start.
    std::chrono::seconds TimedRecordGrace = std::chrono::seconds(30);
    std::chrono::seconds TimedRecordLimit = std::chrono::hours(24);

    // A session unused this long ends, and any session ends this long after its
    // login; zero: no such end (one player on one machine).
    std::chrono::seconds SessionIdleTimeout = std::chrono::hours(24);
    std::chrono::seconds SessionLifetime = std::chrono::hours(24 * 30);
    std::size_t SessionsPerPlayer = 8;
    std::size_t MaxSessions = 1'000'000;

    // A display name's look-alike form (server/NameLikeness.h): a name whose form
    // another player's name has is refused. Empty: names are not compared (the
    // game's own backend, one player on one machine).
    std::function<std::string(std::string_view)> NameSkeleton;

    // Tests move time forward; empty means the steady clock.
    std::function<std::chrono::steady_clock::time_point()> Now;
    // Hears the inner detail of a failure that callers only see as an internal
    // error (a database message); empty: dropped. Never given request contents.
    std::function<void(const std::string&)> ReportInternalError;
};

// What the backend accepts; longer or larger values are refused with an error.
struct BackendLimits {
    static constexpr int MaxDisplayNameLength = 25;  // characters, after trimming
    // A login identifier works as the player's password: new accounts need this
    // many bytes; an older, shorter one still logs in and is given a new one.
    static constexpr int MinCustomIdLength = 16;
    static constexpr int MaxCustomIdLength = 100;
    static constexpr int MaxUserDataKeyLength = 128;
    static constexpr int MaxUserDataValueBytes = 10000;
    static constexpr int MaxUserDataKeysPerRequest = 50;
    static constexpr int MaxUserDataKeysPerPlayer = 100;
    static constexpr int MaxUserDataBytesPerPlayer = 200 * 1024;  // keys and values together
    static constexpr int MaxStatisticNameLength = 64;             // characters
    static constexpr int MaxStatisticsPerRequest = 50;
    static constexpr int MaxStatisticsPerPlayer = 50;
    static constexpr int MaxLeaderboardResults = 100;
    static constexpr int MaxReceiptBytes = 64 * 1024;
    static constexpr int MaxRemoteValues = 200;
    static constexpr int MaxRemoteKeyLength = 64;
    static constexpr int MaxRemoteTextBytes = 4096;
    static constexpr int MaxAnalyticsPerBatch = 100;
    static constexpr int MaxAnalyticsNameLength = 40;
    static constexpr int MaxAnalyticsTextBytes = 256;
};

}  // namespace server
