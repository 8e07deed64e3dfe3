#pragma once
// Storage on a PostgreSQL database that several server processes (on several
// hosts) share. Each process keeps a pool of connections; every statement is
// prepared once per connection. Writes of one player are serialised by a lock on
// the player's row; the per-value board counts are changed in one fixed order so
// concurrent posts never deadlock (a deadlock or serialisation failure is tried
// again). Sessions live in the database too (SharedSessions), so a ticket from
// one process is honoured by all. Opening creates or migrates the schema (its
// version in schema_version) under an advisory lock; a newer schema is refused.
// A lost connection is opened again on its next use, so the storage recovers
// from a database restart without a restart of its own.
//
// With MemoryBoards, the boards (server/BoardIndex.h) and the sessions this
// process has seen are kept in memory too. Every change to them is announced
// from its own transaction (NOTIFY on ChangesChannel(), delivered in commit
// order after the commit) and each process's listening connection applies it;
// a process also applies its own writes as soon as they commit. While the
// listening connection is lost, every read asks the database, and the boards
// are read again once it is back.

#include <atomic>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "server/BoardIndex.h"
#include "server/PgPool.h"
#include "server/Storage.h"
#include "server/WriteGroups.h"

namespace server {

class PostgresStorage : public Storage {
public:
    // The first versions match SqliteStorage's; 3 adds the shared sessions, 4
    // the operator console's records, 5 the timed games (SQLite's 3).
    static constexpr int SchemaVersion = 7;

    // Throws StorageError when the database cannot be reached or migrated.
    explicit PostgresStorage(PostgresOptions options);
    ~PostgresStorage() override;

    std::optional<PlayerRecord> LoginPlayer(const std::string& customIdHash) override;
    void OfferCustomId(std::int64_t playerRow, const std::string& customIdHash) override;
    std::optional<PlayerRecord> CreatePlayer(const std::string& customIdHash, const std::string& playerId) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& playerId) override;
    NameOutcome SetDisplayName(std::int64_t playerRow, const std::string& name, const std::string& skeleton) override;
    std::vector<std::pair<std::int64_t, std::string>> NamesWithoutSkeleton(std::int64_t afterRow, int limit) override;
    void SetNameSkeletons(const std::vector<std::pair<std::int64_t, std::string>>& skeletons) override;

    WriteOutcome UpdateUserData(std::int64_t playerRow, const std::map<std::string, std::string>& data,
                                const UserDataQuota& quota) override;
    std::map<std::string, std::string> GetUserData(std::int64_t playerRow,
                                                   const std::vector<std::string>& keys) override;

    WriteOutcome UpdateStatistics(std::int64_t playerRow, const std::vector<StoredStatistic>& statistics,
                                  std::int64_t maxPerPlayer) override;
    std::vector<StoredStatistic> GetStatistics(std::int64_t playerRow, const std::vector<std::string>& names) override;

    std::vector<LeaderboardRow> ReadBoard(const std::string& board, std::int64_t start, std::int64_t count) override;
    std::vector<LeaderboardRow> ReadAroundPlayer(const std::string& board, std::int64_t playerRow,
                                                 std::int64_t count) override;
    std::optional<BoardPlace> PlaceOf(const std::string& board, std::int64_t playerRow) override;
    std::int64_t BoardSize(const std::string& board) override;

    void CreateTimedGame(const TimedGameRow& game) override;
    std::optional<TimedGameRow> FindTimedGame(const std::string& gameId) override;
    CloseOutcome CloseTimedGame(const std::string& gameId, int hands, int mistakes, int score,
                                std::int64_t maxPerPlayer) override;
    void CountRefusal(const std::string& board, const std::string& reason) override;
    std::vector<RefusalCount> Refusals() override;

    ClaimOutcome ClaimPurchase(const PurchaseRecord& purchase) override;

    RemoteValueSet ActiveRemoteValues() override;
    std::optional<std::int64_t> PublishRemoteValues(const std::map<std::string, RemoteScalar>& values,
                                                    std::optional<std::int64_t> base) override;

    void AppendAnalytics(std::int64_t playerRow, const std::vector<AnalyticsRecord>& records) override;
    std::int64_t AnalyticsCount() override;
    void Ping() override;
    std::int64_t DeleteAnalyticsBefore(std::chrono::system_clock::time_point cutoff, int limit) override;

    std::optional<PlayerSummary> Summarise(const std::string& playerId) override;

    // PostgreSQL's own tools copy a database (pg_dump): no file copy here.
    bool BackupTo(const std::filesystem::path& file) override;

    std::unique_ptr<SessionStore> SharedSessions(const SessionLimits& limits,
                                                 std::function<std::int64_t()> nowMs) override;
    BoardIndex* MemoryBoards() override { return mBoards.get(); }
    // This process's next read shows an operator's reset or rename at once (the
    // notice follows for every process).
    void BoardChanged(const std::string& board) override;
    void PlayerRenamed(std::int64_t playerRow) override;

    // The notification channel of this database's (and schema's) changes to
    // boards, names and sessions; "" without MemoryBoards. Payloads are tab-separated:
    // "raise" board player key, "name" player, "reset" board, "session" ticket
    // digest, "sessions" player.
    const std::string& ChangesChannel() const { return mChannel; }
    // Announces a change from the transaction open on `db` (nothing without a channel).
    void Announce(PgConnection& db, const std::string& payload) const;
    class SessionCache;
    SessionCache* Sessions() { return mSessions.get(); }

    // Counts every board again from its rows (after a bulk load of statistics).
    void RecountBoards();

    // Removes a schema and everything in it (tests' throwaway schemas).
    static void DropSchema(const std::string& conninfo, const std::string& schema);

    // The process's connections, for what else keeps its records in this
    // database (the operator console).
    PgPool& Pool() { return mPool; }

private:
    void Migrate();
    // A row raised by a write, with its board's epoch in memory when the write saw it.
    struct Raised {
        std::string Board;
        std::int64_t Key = 0;
        std::uint64_t Epoch = 0;
    };
    // A player's statistics to raise, alone or in a group of posts.
    struct ScorePost : GroupedWrite {
        std::int64_t PlayerRow = 0;
        const std::vector<StoredStatistic>* Statistics = nullptr;
        std::int64_t MaxPerPlayer = 0;
        WriteOutcome Outcome = WriteOutcome::Done;
        std::exception_ptr Failure;  // this post's alone; the others stand
        std::vector<Raised> Rows;    // what its commit raised, for the boards in memory
    };
    // Raises the posts' statistics in the transaction open on `db`, in their order.
    void RaiseStatistics(PgConnection& db, std::span<ScorePost* const> posts);
    void CommitPosts(std::span<GroupedWrite* const> group);
    void Publish(std::int64_t playerRow, const std::vector<Raised>& raised);
    BoardIndex::Player PlayerNames(std::int64_t playerRow);
    void LoadBoards();
    void FillBoard(const std::string& board);
    void StartListening();
    void Listen();
    void Apply(const std::string& payload);

    PgPool mPool;
    // Score posts that arrive while a group is being committed share the next
    // commit: one transaction and one flush for all of them.
    WriteGroups mPosts{64};
    std::string mChannel;
    std::unique_ptr<BoardIndex> mBoards;
    std::unique_ptr<SessionCache> mSessions;
    std::unique_ptr<PgConnection> mListener;
    std::atomic<bool> mStopping{false};
    std::thread mListenThread;
};

// Adds a published set in the write transaction open on `db`: the new version,
// or nullopt when `base` is set and the newest version is another. The
// storage's publish and the console's save share it.
std::optional<std::int64_t> InsertRemoteValueSet(PgConnection& db, const std::map<std::string, RemoteScalar>& values,
                                                 std::optional<std::int64_t> base);

// The conninfo with any password replaced by "***", for logs.
std::string RedactConninfo(const std::string& conninfo);
// True when the conninfo itself carries a password (it belongs in PGPASSWORD or
// a password file, never on a command line), or when libpq cannot read it.
bool ConninfoHasPassword(const std::string& conninfo);

}  // namespace server
