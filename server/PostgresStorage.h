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

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace server {

class PgConnection;

struct PostgresOptions {
    // A postgresql:// URL or key=value pairs; the rest (the password above all)
    // comes from libpq's environment: PGPASSWORD, PGPASSFILE, PGSERVICE, ...
    std::string Conninfo;
    // The schema that holds the tables; empty: the server's search_path.
    std::string Schema;
    int Connections = 8;
    // How the connections name themselves to the server (pg_stat_activity).
    std::string ApplicationName = "vantorel-server";
    // The longest one statement, opening a connection or waiting for a free one
    // may take; past it the call fails as unavailable (StorageError::Unavailable)
    // rather than hang while the database is down or stuck. Zero: no limit.
    std::chrono::milliseconds Timeout{5000};
};

class PostgresStorage : public Storage {
public:
    // The first versions match SqliteStorage's; 3 adds the shared sessions.
    static constexpr int SchemaVersion = 3;

    // Throws StorageError when the database cannot be reached or migrated.
    explicit PostgresStorage(PostgresOptions options);
    ~PostgresStorage() override;

    std::optional<PlayerRecord> LoginPlayer(const std::string& customIdHash) override;
    std::optional<PlayerRecord> CreatePlayer(const std::string& customIdHash, const std::string& playerId) override;
    std::optional<PlayerRecord> FindPlayer(const std::string& playerId) override;
    void SetDisplayName(std::int64_t playerRow, const std::string& name) override;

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

    ClaimOutcome ClaimPurchase(const PurchaseRecord& purchase) override;

    RemoteValueSet ActiveRemoteValues() override;
    std::int64_t PublishRemoteValues(const std::map<std::string, RemoteScalar>& values) override;

    void AppendAnalytics(std::int64_t playerRow, const std::vector<AnalyticsRecord>& records) override;
    std::int64_t AnalyticsCount() override;

    std::optional<PlayerSummary> Summarise(const std::string& playerId) override;

    // PostgreSQL's own tools copy a database (pg_dump): no file copy here.
    bool BackupTo(const std::filesystem::path& file) override;

    std::unique_ptr<SessionStore> SharedSessions(const SessionLimits& limits,
                                                 std::function<std::int64_t()> nowMs) override;

    // Counts every board again from its rows (after a bulk load of statistics).
    void RecountBoards();

    // Removes a schema and everything in it (tests' throwaway schemas).
    static void DropSchema(const std::string& conninfo, const std::string& schema);

    class Lease;
    template <class Work>
    auto WithConnection(Work&& work);
    // One transaction, tried again on a deadlock or serialisation failure.
    template <class Work>
    auto Transaction(const char* begin, Work&& work);

private:
    void Migrate();

    PostgresOptions mOptions;
    std::mutex mPoolMutex;
    std::condition_variable mPoolFree;
    std::vector<std::unique_ptr<PgConnection>> mIdle;
    int mOpen = 0;  // connections made, idle or leased
};

// The conninfo with any password replaced by "***", for logs.
std::string RedactConninfo(const std::string& conninfo);
// True when the conninfo itself carries a password (it belongs in PGPASSWORD or
// a password file, never on a command line).
bool ConninfoHasPassword(const std::string& conninfo);

}  // namespace server
