#pragma once
// The game backend's logic on a Storage: players by custom identifier, display
// names, per-player key/value data, statistics that keep their highest value,
// leaderboards, store receipt validation, remote values and analytics, and the
// operator's lookups.
//
// Every player operation but login takes the caller's session ticket (from the
// login answer) and acts for that player only. Thread-safe, and calls run in
// parallel: the sessions and the storage guard themselves. Nothing is logged
// here; receipts, signatures, tickets and custom identifiers never leave it.
//
// Leaderboard order: higher value first; on equal values, the player who reached
// the value first ranks higher. Positions count from 0 and are never shared.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contract/Backend.h"
#include "contract/BackendSettings.h"
#include "contract/BackendTypes.h"
#include "contract/Outcome.h"
#include "server/Storage.h"

namespace server {

class GooglePlayReceiptVerifier;
class SessionStore;
struct SessionOwner;

class BackendService : public Backend {
public:
    // Opens (creating when absent) the SQLite file of settings.DatabasePath.
    static Outcome<std::unique_ptr<BackendService>> Open(BackendSettings settings);
    // On a storage made elsewhere.
    static Outcome<std::unique_ptr<BackendService>> Open(BackendSettings settings, std::unique_ptr<Storage> storage);
    ~BackendService() override;
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    Outcome<LoginResponse> LoginWithCustomId(const LoginRequest& request) override;
    void Logout(const std::string& sessionTicket);
    // The player of a live ticket (for a transport that checks a ticket once per request).
    Outcome<SessionOwner> Authenticate(const std::string& sessionTicket);
    // The player of a live ticket when this process knows it without asking the
    // database; nullopt otherwise (Authenticate then answers).
    std::optional<SessionOwner> AuthenticateInMemory(const std::string& sessionTicket);
    // While it lives, this service's calls on this thread with this ticket take
    // its owner without looking the session up again: a transport that checked
    // the ticket at the start of a request (Authenticate) does not pay twice.
    class CheckedTicket {
    public:
        CheckedTicket(const BackendService& service, const std::string& ticket, const SessionOwner& owner);
        ~CheckedTicket();
        CheckedTicket(const CheckedTicket&) = delete;
        CheckedTicket& operator=(const CheckedTicket&) = delete;
    };

    Outcome<ProfileResponse> GetPlayerProfile(const std::string& sessionTicket, const ProfileRequest& request) override;
    Outcome<DisplayNameResponse> UpdateDisplayName(const std::string& sessionTicket, const DisplayNameRequest& request) override;

    // Adds or replaces the given keys; the player's other keys stay.
    Outcome<Empty> UpdateUserData(const std::string& sessionTicket, const UpdateUserDataRequest& request) override;
    Outcome<GetUserDataResponse> GetUserData(const std::string& sessionTicket, const GetUserDataRequest& request) override;

    // Each statistic keeps the highest value ever sent; only the configured names are taken.
    Outcome<Empty> UpdatePlayerStatistics(const std::string& sessionTicket, const UpdateStatisticsRequest& request) override;
    Outcome<GetStatisticsResponse> GetPlayerStatistics(const std::string& sessionTicket,
                                                       const GetStatisticsRequest& request) override;

    // Timed games: the backend starts a game on a timed board (its id, seconds
    // and seed, and the backend's own start time), and takes its record once,
    // from its player, within the limit. It replays the record itself and
    // refuses one that the table could not have played in the backend's time
    // window; the board takes the replayed score. Every refusal is counted per
    // board and reason for the operator.
    Outcome<TimedGameStart> StartTimedGame(const std::string& sessionTicket,
                                           const StartTimedGameRequest& request) override;
    Outcome<TimedGameResult> SendTimedGameRecord(const std::string& sessionTicket,
                                                 const TimedGameRecord& record) override;

    Outcome<LeaderboardResponse> GetLeaderboard(const std::string& sessionTicket, const LeaderboardRequest& request) override;
    // A window of the board with the caller inside it (shifted to stay within the
    // board at its top and bottom); empty when the caller has no value yet.
    Outcome<LeaderboardResponse> GetLeaderboardAroundPlayer(const std::string& sessionTicket,
                                                            const LeaderboardAroundPlayerRequest& request) override;

    // Checks the store's signature, the purchased state, the app and the product,
    // then claims the purchase token: a token already claimed, by anyone, answers
    // AlreadyRecorded, so a purchase is granted once.
    Outcome<Empty> ValidateGooglePlayPurchase(const std::string& sessionTicket,
                                              const GooglePlayPurchaseRequest& request) override;

    Outcome<RemoteValuesResponse> GetRemoteValues(const std::string& sessionTicket) override;
    Outcome<AnalyticsResponse> RecordAnalytics(const std::string& sessionTicket, const AnalyticsBatch& batch) override;

    // Operator calls: the transport checks the operator's credentials first.
    Outcome<RemoteValuesResponse> OperatorGetRemoteValues();
    Outcome<RemoteValuesResponse> OperatorPublishRemoteValues(const PublishRemoteValuesRequest& request);
    // The rules every published set keeps (count, keys, finite numbers, text
    // sizes): the set as stored, or InvalidRequest.
    static Outcome<std::map<std::string, RemoteScalar>> CheckRemoteValues(const PublishRemoteValuesRequest& request);
    Outcome<PlayerLookupResponse> OperatorLookupPlayer(const std::string& playerId);
    // Retention: deletes up to `limit` of the oldest analytics reports received
    // before `cutoff` (the console's daily figures stay); answers how many went.
    Outcome<std::int64_t> PruneAnalytics(std::chrono::system_clock::time_point cutoff, int limit);
    // Ends every session of the player; answers how many ended.
    Outcome<std::int64_t> OperatorRevokeSessions(const std::string& playerId);
    // The refused records of timed games (and posts to their boards), per board and reason.
    Outcome<std::vector<RefusalCount>> OperatorTimedRefusals();

    // Whether the database answers now (readiness; liveness needs no database).
    Outcome<Empty> Ping();

    // A consistent copy of the data into a new file (SQLite storage only).
    Outcome<Empty> Backup(const std::filesystem::path& file);

    Storage& Store() { return *mStorage; }

private:
    BackendService(BackendSettings settings, std::unique_ptr<Storage> storage);
    template <class T, class Work>
    Outcome<T> Guarded(Work&& work);
    template <class T, class Work>
    Outcome<T> AsPlayer(const std::string& sessionTicket, Work&& work);

    // Counts a refusal of a record on its board, then answers it.
    ServiceError Refuse(const std::string& board, ServiceError error);

    BackendSettings mSettings;
    std::function<std::int64_t()> mWallMs;  // the backend's own clock for timed games
    std::set<std::string> mStatistics;
    std::set<std::string> mProducts;
    std::unique_ptr<Storage> mStorage;
    std::unique_ptr<SessionStore> mSessions;
    std::unique_ptr<GooglePlayReceiptVerifier> mVerifier;
};

}  // namespace server
