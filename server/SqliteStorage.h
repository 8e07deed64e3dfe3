#pragma once

#include <sys/stat.h>
// Storage on one SQLite file in WAL mode: one write connection that serves
// writers in arrival order, and a pool of read connections so reads run in
// parallel with each other and with the writer (each read sees one snapshot).
// Writes that arrive while a commit is on its way to the disk are committed
// together in the next transaction (each in a savepoint of its own, so one that
// fails leaves the others), and each caller returns once its commit is done.
// Opening creates the file or migrates it to the current schema
// (PRAGMA user_version); a file of a newer version is refused. The WAL is
// folded back into the file by a thread of its own, never by a writer.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/BoardIndex.h"
#include "server/Storage.h"
#include "server/WriteGroups.h"

namespace server {

class SqliteDatabase;

// Adds a published set in the write transaction open on `db`: the new version,
// or nullopt when `base` is set and the newest version is another. The
// storage's publish and the console's save share it.
std::optional<std::int64_t> InsertRemoteValueSet(SqliteDatabase& db, const std::map<std::string, RemoteScalar>& values,
                                                 std::optional<std::int64_t> base);

struct SqliteOptions {
    std::filesystem::path File;
    int ReadConnections = 4;
    // Full: every commit reaches the disk before it is answered (survives a power
    // cut); otherwise commits survive a crash of the process but not of the machine.
    bool SyncEveryCommit = false;
    // The boards in this process's memory (server/BoardIndex.h), read from the
    // file at start: board reads then never wait on the file.
    bool MemoryBoards = true;
};

class SqliteStorage : public Storage {
public:
    static constexpr int SchemaVersion = 5;

    // Throws StorageError when the file cannot be opened or migrated.
    explicit SqliteStorage(SqliteOptions options);
    ~SqliteStorage() override;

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

    bool BackupTo(const std::filesystem::path& file) override;

    // Counts every board again from its rows (after rows were written to the
    // file by other means, such as a bulk load).
    void RecountBoards();

    void BoardChanged(const std::string& board) override;
    void PlayerRenamed(std::int64_t playerRow) override;
    BoardIndex* MemoryBoards() override { return mBoards.get(); }

private:
    static void CountBoards(SqliteDatabase& db);
    // A row raised by a write, with its board's epoch in memory when the write saw it.
    struct Raised {
        std::string Board;
        std::int64_t Key = 0;
        std::uint64_t Epoch = 0;
    };
    WriteOutcome RaiseStatistics(SqliteDatabase& db, std::int64_t playerRow,
                                 const std::vector<StoredStatistic>& statistics, std::int64_t maxPerPlayer,
                                 std::vector<Raised>& raised);
    // After the commit: the boards in memory take the raised rows.
    void Publish(std::int64_t playerRow, const std::vector<Raised>& raised);
    void LoadBoards();
    void FillBoard(const std::string& board);
    class ReadLease;
    template <class Work>
    auto Write(Work&& work);
    template <class Work>
    auto Read(Work&& work);
    void Migrate();
    void Checkpoints();

    // A write waiting for its group's commit.
    struct PendingWrite : GroupedWrite {
        std::function<void(SqliteDatabase&)> Run;  // the write inside its savepoint
        std::exception_ptr Failure;
    };
    void CommitInGroup(PendingWrite& write);
    void CheckWal();
    bool WalIntact() const;

    SqliteOptions mOptions;
    std::unique_ptr<SqliteDatabase> mWriter;
    // At most this many writes share a commit, so the first of them waits for
    // a bounded amount of work.
    WriteGroups mGroups{64};
    // The WAL file as it was at the start: a commit into a file that was
    // removed (or replaced) under the server would be lost at the next start,
    // so writes are refused from then on.
    std::filesystem::path mWalPath;
    ino_t mWalInode = 0;
    std::atomic<bool> mWalLost{false};
    std::mutex mPoolMutex;
    std::condition_variable mPoolFree;
    std::vector<std::unique_ptr<SqliteDatabase>> mReaders;  // the idle ones

    // Folds the WAL back into the file on its own connection, so that no writer
    // pays for it inside a call.
    std::unique_ptr<SqliteDatabase> mCheckpointer;
    std::mutex mCheckpointMutex;
    std::condition_variable mCheckpointWake;
    int mCommitsSinceCheckpoint = 0;
    bool mStopping = false;
    std::thread mCheckpointThread;

    std::unique_ptr<BoardIndex> mBoards;  // null without MemoryBoards
};

}  // namespace server
