#pragma once
// The game backend's logic on one SQLite database: players by custom identifier,
// display names, per-player key/value data, statistics that keep their highest
// value, leaderboards and store receipt validation.
//
// Every operation but login takes the caller's session ticket (from the login
// answer) and acts for that player. Thread-safe: calls are serialised. Nothing is
// logged here; in particular receipts, signatures and custom identifiers never are.
//
// Leaderboard order: higher value first; on equal values, the player who reached
// the value first ranks higher. Positions count from 0 and are never shared.

#include <memory>
#include <mutex>
#include <string>

#include "server/BackendSettings.h"
#include "server/BackendTypes.h"
#include "server/Outcome.h"

namespace server {

class GooglePlayReceiptVerifier;
class SessionRegistry;
class SqliteDatabase;
struct SessionOwner;

class BackendService {
public:
    static constexpr int SchemaVersion = 1;

    // Opens (creating when absent) the database of settings.DatabasePath.
    static Outcome<std::unique_ptr<BackendService>> Open(BackendSettings settings);
    ~BackendService();
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    Outcome<LoginResponse> LoginWithCustomId(const LoginRequest& request);
    void Logout(const std::string& sessionTicket);

    Outcome<ProfileResponse> GetPlayerProfile(const std::string& sessionTicket, const ProfileRequest& request);
    Outcome<DisplayNameResponse> UpdateDisplayName(const std::string& sessionTicket, const DisplayNameRequest& request);

    // Adds or replaces the given keys; the player's other keys stay.
    Outcome<Empty> UpdateUserData(const std::string& sessionTicket, const UpdateUserDataRequest& request);
    Outcome<GetUserDataResponse> GetUserData(const std::string& sessionTicket, const GetUserDataRequest& request);

    // Each statistic keeps the highest value ever sent.
    Outcome<Empty> UpdatePlayerStatistics(const std::string& sessionTicket, const UpdateStatisticsRequest& request);
    Outcome<GetStatisticsResponse> GetPlayerStatistics(const std::string& sessionTicket,
                                                       const GetStatisticsRequest& request);

    Outcome<LeaderboardResponse> GetLeaderboard(const std::string& sessionTicket, const LeaderboardRequest& request);
    // A window of the board with the caller inside it (shifted to stay within the
    // board at its top and bottom); empty when the caller has no value yet.
    Outcome<LeaderboardResponse> GetLeaderboardAroundPlayer(const std::string& sessionTicket,
                                                            const LeaderboardAroundPlayerRequest& request);

    // Checks the store's signature of the receipt and records the purchase; a
    // purchase already recorded for another player is refused.
    Outcome<Empty> ValidateGooglePlayPurchase(const std::string& sessionTicket,
                                              const GooglePlayPurchaseRequest& request);

private:
    BackendService(BackendSettings settings, std::unique_ptr<SqliteDatabase> db);
    void CreateOrMigrateSchema();
    Outcome<SessionOwner> Authenticate(const std::string& sessionTicket);
    template <class T, class Work>
    Outcome<T> Guarded(Work&& work);

    BackendSettings mSettings;
    std::unique_ptr<SqliteDatabase> mDb;
    std::unique_ptr<SessionRegistry> mSessions;
    std::unique_ptr<GooglePlayReceiptVerifier> mVerifier;
    std::mutex mMutex;
};

}  // namespace server
