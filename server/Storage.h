#pragma once
// Where the backend keeps its data. BackendService holds the rules (what is
// allowed, limits, ordering of a call's steps); a Storage only keeps and finds,
// each operation atomic on its own. Implementations: SqliteStorage (one file);
// a server database can follow under the same tests (tests/server).
//
// Thread-safe: calls may come from many threads at once. Failures throw
// StorageError, whose text is for the operator's log, never for a caller.
//
// Leaderboards: a board is the set of one statistic's values. Its order is the
// BoardKey (server/BoardKey.h): higher value first, then who reached it first.
// Rank, board size and the rows of a window must cost the same on a board of
// ten players or of ten million.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "contract/BackendTypes.h"
#include "server/SessionStore.h"
#include "sqlite/StorageError.h"

namespace server {

struct PlayerRecord {
    std::int64_t Row = 0;
    std::string PlayerId;
    std::string DisplayName;  // empty when none
    std::string CreatedAt;    // UTC, ISO 8601
    std::string LastLoginAt;
};

struct UserDataQuota {
    std::int64_t MaxKeys = 0;
    std::int64_t MaxBytes = 0;  // keys and values together
};

enum class WriteOutcome { Done, OverQuota };

// A display name that looks like another player's is not stored.
enum class NameOutcome { Done, LooksLikeAnother };

struct StoredStatistic {
    std::string Name;
    std::int32_t Value = 0;
};

struct BoardPlace {
    std::int64_t Position = 0;  // rows ahead of the player
    std::int64_t Size = 0;      // rows on the board
};

struct PurchaseRecord {
    std::string TokenHash;  // digest of the store's purchase token
    std::int64_t PlayerRow = 0;
    std::string ProductId;
    std::string Currency;
    std::int64_t Price = 0;
};

enum class ClaimOutcome { Claimed, AlreadyClaimed };

using RemoteScalar = std::variant<bool, std::int64_t, double, std::string>;
struct RemoteValueSet {
    std::int64_t Version = 0;  // 0: none published yet
    std::string PublishedAt;
    std::map<std::string, RemoteScalar> Values;
};

struct AnalyticsRecord {
    std::string Kind;  // "event", "user_property", "user_id", "screen"
    std::string Name;
    std::string Detail;  // JSON text: the parameter and value, the screen class
    std::string ClientTime;
};

// A timed game as the backend started it.
struct TimedGameRow {
    std::string GameId;
    std::int64_t PlayerRow = 0;
    std::string Board;
    std::uint32_t Seed = 0;
    int Seconds = 0;
    std::int64_t StartedMs = 0;  // the backend's wall clock, milliseconds since 1970
    bool Closed = false;         // its record was taken
};

enum class CloseOutcome { Closed, AlreadyClosed, OverQuota };

struct PlayerSummary {
    PlayerRecord Player;
    std::int64_t DataKeys = 0;
    std::int64_t DataBytes = 0;
    std::vector<StoredStatistic> Statistics;
    std::int64_t Purchases = 0;
};

class BoardIndex;

class Storage {
public:
    virtual ~Storage() = default;

    // Players. LoginPlayer finds the player of an identifier digest and stamps the
    // login time; the digest of an offered identifier (OfferCustomId) becomes the
    // player's own at its first login, and the old one stops working.
    virtual std::optional<PlayerRecord> LoginPlayer(const std::string& customIdHash) = 0;
    // The identifier the player may log in with next, besides its own (replacing an earlier offer).
    virtual void OfferCustomId(std::int64_t playerRow, const std::string& customIdHash) = 0;
    // nullopt when the player id is taken (the caller draws another); a digest
    // that another call created meanwhile answers that player.
    virtual std::optional<PlayerRecord> CreatePlayer(const std::string& customIdHash, const std::string& playerId) = 0;
    virtual std::optional<PlayerRecord> FindPlayer(const std::string& playerId) = 0;
    // skeleton: the name's look-alike form (server/NameLikeness.h); LooksLikeAnother
    // when another player's name has the same one. Empty: stored without, compared with none.
    virtual NameOutcome SetDisplayName(std::int64_t playerRow, const std::string& name,
                                       const std::string& skeleton) = 0;
    // Names stored without a skeleton (before names were compared), of rows after
    // `afterRow` in row order, up to `limit`; SetNameSkeletons stores theirs (row, skeleton).
    virtual std::vector<std::pair<std::int64_t, std::string>> NamesWithoutSkeleton(std::int64_t afterRow,
                                                                                   int limit) = 0;
    virtual void SetNameSkeletons(const std::vector<std::pair<std::int64_t, std::string>>& skeletons) = 0;

    // User data: adds or replaces the keys, all or none; OverQuota leaves everything as it was.
    virtual WriteOutcome UpdateUserData(std::int64_t playerRow, const std::map<std::string, std::string>& data,
                                        const UserDataQuota& quota) = 0;
    // Empty keys: every key of the player.
    virtual std::map<std::string, std::string> GetUserData(std::int64_t playerRow,
                                                           const std::vector<std::string>& keys) = 0;

    // Each statistic keeps its highest value; a value that is not higher keeps
    // the earlier place. OverQuota when the player would hold more than
    // maxPerPlayer statistics; then nothing changes.
    virtual WriteOutcome UpdateStatistics(std::int64_t playerRow, const std::vector<StoredStatistic>& statistics,
                                          std::int64_t maxPerPlayer) = 0;
    // Empty names: every statistic of the player, by name.
    virtual std::vector<StoredStatistic> GetStatistics(std::int64_t playerRow,
                                                       const std::vector<std::string>& names) = 0;

    // Rows from a position down (fewer at the board's end).
    virtual std::vector<LeaderboardRow> ReadBoard(const std::string& board, std::int64_t start, std::int64_t count) = 0;
    // The player's window: the rows of [start, start + count) of one snapshot,
    // where start comes from WindowStart(place) (server/BoardKey.h). Empty when
    // the player has no value on the board.
    virtual std::vector<LeaderboardRow> ReadAroundPlayer(const std::string& board, std::int64_t playerRow,
                                                         std::int64_t count) = 0;
    virtual std::optional<BoardPlace> PlaceOf(const std::string& board, std::int64_t playerRow) = 0;
    virtual std::int64_t BoardSize(const std::string& board) = 0;
    // The boards as this process holds them in memory (answered without waiting
    // on the database), or nullptr when this storage keeps none.
    virtual BoardIndex* MemoryBoards() { return nullptr; }
    // Another connection of this process changed a board (an operator's reset)
    // or a player's name, after its commit: boards kept in memory read them again.
    virtual void BoardChanged(const std::string& board) { (void)board; }
    virtual void PlayerRenamed(std::int64_t playerRow) { (void)playerRow; }

    // Timed games. A game is closed once: CloseTimedGame stores the checked
    // result and raises the player's value on the game's board as
    // UpdateStatistics does, in one step; AlreadyClosed (or OverQuota) changes nothing.
    virtual void CreateTimedGame(const TimedGameRow& game) = 0;
    virtual std::optional<TimedGameRow> FindTimedGame(const std::string& gameId) = 0;
    virtual CloseOutcome CloseTimedGame(const std::string& gameId, int hands, int mistakes, int score,
                                        std::int64_t maxPerPlayer) = 0;
    virtual void CountRefusal(const std::string& board, const std::string& reason) = 0;
    // Every board's refusals by reason, ordered by board and reason.
    virtual std::vector<RefusalCount> Refusals() = 0;

    // A purchase token is claimed once, whoever claims it.
    virtual ClaimOutcome ClaimPurchase(const PurchaseRecord& purchase) = 0;

    // Remote values: the newest published set is the active one.
    virtual RemoteValueSet ActiveRemoteValues() = 0;
    // The new version; nullopt when `base` is set and the newest version is
    // another (a publish through some other process came first).
    virtual std::optional<std::int64_t> PublishRemoteValues(const std::map<std::string, RemoteScalar>& values,
                                                            std::optional<std::int64_t> base) = 0;

    virtual void AppendAnalytics(std::int64_t playerRow, const std::vector<AnalyticsRecord>& records) = 0;
    virtual std::int64_t AnalyticsCount() = 0;
    // The cheapest round trip to the database; throws StorageError when it does not answer.
    virtual void Ping() = 0;
    // Deletes up to `limit` of the oldest reports received before `cutoff`;
    // answers how many went (fewer than `limit`: none older are left).
    virtual std::int64_t DeleteAnalyticsBefore(std::chrono::system_clock::time_point cutoff, int limit) = 0;

    virtual std::optional<PlayerSummary> Summarise(const std::string& playerId) = 0;

    // A consistent copy of everything into a new file (the SQLite form); false
    // when this storage has no such copy.
    virtual bool BackupTo(const std::filesystem::path& file) = 0;

    // Sessions kept in this storage, where every process on the same data sees
    // them; nullptr when the storage serves one process, which keeps them in
    // memory. nowMs: the wall clock in milliseconds (tests move it).
    virtual std::unique_ptr<SessionStore> SharedSessions(const SessionLimits& limits,
                                                         std::function<std::int64_t()> nowMs) {
        (void)limits;
        (void)nowMs;
        return nullptr;
    }
};

// A published set of remote values as a database keeps it: one JSON text of
// typed values, the same for every Storage.
std::string RemoteValuesText(const std::map<std::string, RemoteScalar>& values);
// Throws StorageError when the text is not a set this program wrote.
RemoteValueSet ParseRemoteValueSet(std::int64_t version, std::string publishedAt, const std::string& body);

// Whether a post of `posted` raises none of the values `held` (the player's
// committed ones): each name is held already, at the posted value or higher.
// Such a post changes nothing and takes no write, as its values can only rise;
// a post with a name not held yet may meet the per-player limit, so it writes.
bool RaisesNothing(const std::vector<StoredStatistic>& held, const std::vector<StoredStatistic>& posted);

}  // namespace server
