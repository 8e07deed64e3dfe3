/*
 * Keeps players, their data, scores, timed games, purchases, remote values and analytics in one
 * SQLite database. Changes go through Write, which runs them on one writer connection in a
 * transaction shared by a group of callers; look-ups go through Read, which borrows a pooled
 * connection and sees one snapshot. A raised score changes its statistics row and the per-value
 * counts together, and Publish hands it to the optional memory boards after the commit. Board
 * reads ask those first and fall back to SQL. A background thread checkpoints the WAL, and the
 * destructor stops it before closing connections.
 */
#include "server/SqliteStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "server/BoardKey.h"
#include "server/NoWaiting.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteSharedMap.h"
#include "sqlite/SqliteStatement.h"

namespace server {
namespace {

// UTC with milliseconds at a fixed width, so comparing two of these texts compares the times;
// DeleteAnalyticsBefore relies on that. A macro, because it is pasted into string literals.
#define VANTOREL_NOW "strftime('%Y-%m-%dT%H:%M:%fZ','now')"

// The steps kSchemaV1 onwards are applied in order by Migrate, and a database that has passed a
// step does not run it again. A change to the tables therefore needs a new step; editing an old
// one would leave existing databases different from new ones.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE players (
    id INTEGER PRIMARY KEY,
    player_id TEXT NOT NULL UNIQUE,
    custom_id_hash TEXT NOT NULL UNIQUE,
    display_name TEXT,
    created_at TEXT NOT NULL,
    last_login_at TEXT NOT NULL
);
CREATE TABLE user_data (
    player INTEGER NOT NULL REFERENCES players(id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (player, key)
) WITHOUT ROWID;
CREATE TABLE statistics (
    player INTEGER NOT NULL REFERENCES players(id),
    name TEXT NOT NULL,
    value INTEGER NOT NULL,
    achieved_seq INTEGER NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (player, name)
) WITHOUT ROWID;
CREATE INDEX statistics_board ON statistics (name, value DESC, achieved_seq);
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    value INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TABLE purchases (
    receipt_hash TEXT PRIMARY KEY,
    player INTEGER NOT NULL REFERENCES players(id),
    product_id TEXT NOT NULL,
    currency TEXT NOT NULL,
    price INTEGER NOT NULL,
    validated_at TEXT NOT NULL
) WITHOUT ROWID;
)sql";

// Per-player totals for the user data quota; board order keys and per-value
// counts; remote values; analytics.
constexpr const char* kSchemaV2 = R"sql(
ALTER TABLE players ADD COLUMN data_keys INTEGER NOT NULL DEFAULT 0;
ALTER TABLE players ADD COLUMN data_bytes INTEGER NOT NULL DEFAULT 0;
UPDATE players SET
    data_keys = (SELECT COUNT(*) FROM user_data WHERE player = players.id),
    data_bytes = (SELECT COALESCE(SUM(LENGTH(CAST(key AS BLOB)) + LENGTH(CAST(value AS BLOB))), 0)
                  FROM user_data WHERE player = players.id);
ALTER TABLE statistics ADD COLUMN sort_key INTEGER NOT NULL DEFAULT 0;
UPDATE statistics SET sort_key = ((value + 2147483648) << 31) | (2147483647 - achieved_seq);
DROP INDEX statistics_board;
CREATE INDEX statistics_rank ON statistics (name, sort_key);
CREATE TABLE boards (
    name TEXT PRIMARY KEY,
    size INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO boards (name, size) SELECT name, COUNT(*) FROM statistics GROUP BY name;
CREATE TABLE board_nodes (
    name TEXT NOT NULL,
    level INTEGER NOT NULL,
    prefix INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (name, level, prefix)
) WITHOUT ROWID;
CREATE TABLE remote_value_sets (
    version INTEGER PRIMARY KEY,
    published_at TEXT NOT NULL,
    body TEXT NOT NULL
);
CREATE TABLE analytics (
    id INTEGER PRIMARY KEY,
    player INTEGER NOT NULL REFERENCES players(id),
    received_at TEXT NOT NULL,
    client_time TEXT NOT NULL,
    kind TEXT NOT NULL,
    name TEXT NOT NULL,
    detail TEXT NOT NULL
);
)sql";

// Timed games the backend started, and the refused records by board and reason.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE timed_games (
    game_id TEXT PRIMARY KEY,
    player INTEGER NOT NULL REFERENCES players(id),
    board TEXT NOT NULL,
    seed INTEGER NOT NULL,
    seconds INTEGER NOT NULL,
    started_ms INTEGER NOT NULL,
    closed_at TEXT,
    hands INTEGER,
    mistakes INTEGER,
    score INTEGER
) WITHOUT ROWID;
CREATE TABLE timed_refusals (
    board TEXT NOT NULL,
    reason TEXT NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (board, reason)
) WITHOUT ROWID;
)sql";

// Each display name's look-alike form, so a new name is compared with every
// other in one indexed look-up (filled from the names at the next start).
constexpr const char* kSchemaV4 = R"sql(
ALTER TABLE players ADD COLUMN name_skeleton TEXT;
CREATE INDEX players_name_skeleton ON players (name_skeleton) WHERE name_skeleton IS NOT NULL;
)sql";

// The identifier a player with a short one was given, until it is first used.
constexpr const char* kSchemaV5 = R"sql(
ALTER TABLE players ADD COLUMN next_custom_id_hash TEXT;
CREATE UNIQUE INDEX players_next_custom_id ON players (next_custom_id_hash) WHERE next_custom_id_hash IS NOT NULL;
)sql";

// Reads by column position, so a query must select VANTOREL_PLAYER_COLUMNS first and in that
// order. Further columns start at index 5, as in Summarise.
PlayerRecord ReadPlayer(const SqliteStatement& row) {
    return {row.Int(0), row.Text(1), row.Text(2), row.Text(3), row.Text(4)};
}
// The display name is NULL until the player sets one; COALESCE turns that into an empty string for
// ReadPlayer.
#define VANTOREL_PLAYER_COLUMNS "id, player_id, COALESCE(display_name, ''), created_at, last_login_at"

// The first column of the first row, or 0 when there is no row, which is how an unknown board gets
// size 0.
std::int64_t Scalar(SqliteStatement& statement) { return statement.Step() ? statement.Int(0) : 0; }

// The rows ahead of a key and the board's size in one statement: each level's
// higher sibling counts, then the rows of the same value reached earlier.
const char* PlaceSql() {
    // Built once, because the number of terms depends on board::kLevels; being static, the text
    // outlives the pointer returned. Level 0 uses parameters 4 and 5, level 1 uses 6 and 7, and so
    // on, and PlaceOfKey must bind them by the same rule.
    static const std::string sql = [] {
        // Rows with the same value but a higher key: that value was reached earlier, so they stand
        // ahead.
        std::string text =
            "SELECT (SELECT COUNT(*) FROM statistics WHERE name = ?1 AND sort_key > ?2 AND sort_key <= ?3)";
        for (int level = 0; level < board::kLevels; ++level) {
            const std::string low = std::to_string(4 + 2 * level);
            const std::string high = std::to_string(5 + 2 * level);
            // The bounds take in the siblings to the right of the key's own prefix under the same
            // parent. COALESCE is needed because SUM over no rows is NULL, which would make the
            // whole sum NULL.
            text += " + (SELECT COALESCE(SUM(count), 0) FROM board_nodes WHERE name = ?1 AND level = " +
                    std::to_string(level) + " AND prefix > ?" + low + " AND prefix <= ?" + high + ")";
        }
        return text + ", COALESCE((SELECT size FROM boards WHERE name = ?1), 0)";
    }();
    return sql.c_str();
}

// The position is the number of rows ahead, so the best row is at 0. A sort key holds the value
// plus 2147483648 above 31 bits of 2147483647 minus the sequence: of two equal values reached at
// sequences 3 and 5, the low parts are 2147483644 and 2147483642, and the earlier one ranks
// higher.
BoardPlace PlaceOfKey(SqliteDatabase& db, const std::string& board, std::int64_t key) {
    const std::int32_t value = board::ValueOf(key);
    auto& place = db.Cached(PlaceSql());
    place.Bind(1, board).Bind(2, key).Bind(3, board::HighestKeyOf(value));
    // Together the levels cover each higher value once. With four bits a level, a value of 5 has
    // the values 6 to 15 counted at level 0, 16 to 255 at level 1, and so on upwards, so the cost
    // depends on the levels and not on the board's size.
    for (int level = 0; level < board::kLevels; ++level) {
        const std::int64_t prefix = board::Prefix(value, level);
        place.Bind(4 + 2 * level, prefix).Bind(5 + 2 * level, prefix | board::kSiblingMask);
    }
    // A SELECT without FROM yields one row even for an unknown board, so no row means the query
    // itself went wrong.
    if (!place.Step()) throw SqliteError("the board's place query returned no row");
    BoardPlace out{place.Int(0), place.Int(1)};
    place.Reset();
    return out;
}

std::int64_t SizeOf(SqliteDatabase& db, const std::string& board) {
    auto& size = db.Cached("SELECT size FROM boards WHERE name = ?1");
    size.Bind(1, board);
    return Scalar(size);
}

// Positions go on from the rows already in the list, so ReadAroundPlayer can append the lower half
// of a window after the upper half and keep the numbering unbroken.
void AddRows(std::vector<LeaderboardRow>& rows, SqliteStatement& query, std::int64_t firstPosition) {
    while (query.Step()) {
        LeaderboardRow row;
        row.Position = static_cast<int>(firstPosition + static_cast<std::int64_t>(rows.size()));
        row.Value = board::ValueOf(query.Int(0));
        row.PlayerId = query.Text(1);
        row.DisplayName = query.Text(2);
        rows.push_back(std::move(row));
    }
}

// Up to `count` rows from `fromKey` (inclusive) downwards, skipping `skip` of
// them, appended to `rows` whose first row is at `firstPosition`.
void ReadDown(SqliteDatabase& db, const std::string& board, std::int64_t fromKey, std::int64_t skip, std::int64_t count,
              std::int64_t firstPosition, std::vector<LeaderboardRow>& rows) {
    // INDEXED BY makes the statement fail when statistics_rank is missing, rather than fall back
    // to a slow scan. OFFSET still steps over the skipped rows one by one, so callers keep `skip`
    // within the rows of one value.
    auto& down = db.Cached(
        "SELECT s.sort_key, p.player_id, COALESCE(p.display_name, '') FROM statistics s "
        "INDEXED BY statistics_rank JOIN players p ON p.id = s.player "
        "WHERE s.name = ?1 AND s.sort_key <= ?2 ORDER BY s.sort_key DESC LIMIT ?3 OFFSET ?4");
    down.Bind(1, board).Bind(2, fromKey).Bind(3, count).Bind(4, skip);
    AddRows(rows, down, firstPosition);
}

// The `count` rows just above `key` (exclusive), best first.
std::vector<LeaderboardRow> ReadUp(SqliteDatabase& db, const std::string& board, std::int64_t key, std::int64_t count,
                                   std::int64_t position) {
    // Ascending order with a limit picks the rows nearest to the key; descending order would pick
    // the top of the board instead. The result is turned round afterwards.
    auto& up = db.Cached(
        "SELECT s.sort_key, p.player_id, COALESCE(p.display_name, '') FROM statistics s "
        "INDEXED BY statistics_rank JOIN players p ON p.id = s.player "
        "WHERE s.name = ?1 AND s.sort_key > ?2 ORDER BY s.sort_key ASC LIMIT ?3");
    up.Bind(1, board).Bind(2, key).Bind(3, count);
    std::vector<LeaderboardRow> rows;
    // The positions given here are placeholders, since the rows arrive worst first.
    AddRows(rows, up, 0);
    std::reverse(rows.begin(), rows.end());
    // The last row is directly above `position`. With position 10 and three rows read, they become
    // 7, 8 and 9.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].Position = static_cast<int>(position - static_cast<std::int64_t>(rows.size() - i));
    return rows;
}

// The value holding the row at `position` and the rows of that value ahead of
// it, walking down the per-value counts; nullopt past the board's end.
std::optional<std::pair<std::int32_t, std::int64_t>> ValueAt(SqliteDatabase& db, const std::string& board,
                                                             std::int64_t position) {
    auto& children = db.Cached(
        "SELECT prefix, count FROM board_nodes WHERE name = ?1 AND level = ?2 AND prefix >= ?3 AND prefix <= ?4 "
        "ORDER BY prefix DESC");
    // The rows still to pass. For position 5 and top-level children counting 3 and then 4, the
    // first child leaves 2, and 2 is below 4, so the walk goes down into the second child with 2
    // remaining.
    std::int64_t remaining = position;
    // The first range covers the children of the top level; later ranges cover the children of the
    // prefix chosen last.
    std::int64_t low = 0;
    std::int64_t high = board::kSiblingMask;
    for (int level = board::kLevels - 1; level >= 0; --level) {
        // SQLite refuses to bind a statement that is still being stepped, and the inner loop
        // usually leaves it halfway through its rows.
        children.Reset();
        children.Bind(1, board).Bind(2, std::int64_t{level}).Bind(3, low).Bind(4, high);
        bool found = false;
        while (children.Step()) {
            const std::int64_t prefix = children.Int(0);
            const std::int64_t count = children.Int(1);
            // Children come highest first, so the first one whose count exceeds the remainder
            // contains the wanted row.
            if (remaining < count) {
                low = prefix << board::kFanoutBits;
                high = low | board::kSiblingMask;
                // A level 0 prefix is the value plus 2147483648, so taking that off restores the
                // signed value. What remains is the number of rows of that value to skip.
                if (level == 0)
                    return std::pair{static_cast<std::int32_t>(prefix - (std::int64_t{1} << 31)), remaining};
                found = true;
                break;
            }
            remaining -= count;
        }
        // At the top level this means the position lies past the last row of the board.
        if (!found) return std::nullopt;
    }
    return std::nullopt;
}

// Adds to one prefix's count and makes the row when it is missing. It has to run in the
// transaction that changes the statistics row, or the counts and the rows drift apart.
void AddToCounts(SqliteDatabase& db, const std::string& board, int level, std::int64_t prefix, std::int64_t delta) {
    auto& add = db.Cached(
        "INSERT INTO board_nodes (name, level, prefix, count) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (name, level, prefix) DO UPDATE SET count = count + excluded.count");
    add.Bind(1, board).Bind(2, std::int64_t{level}).Bind(3, prefix).Bind(4, delta).Run();
    // Removes a prefix that no row uses any longer, so the table holds entries for occupied
    // prefixes only and ValueAt does not step over empty ones.
    if (delta < 0) {
        auto& prune =
            db.Cached("DELETE FROM board_nodes WHERE name = ?1 AND level = ?2 AND prefix = ?3 AND count <= 0");
        prune.Bind(1, board).Bind(2, std::int64_t{level}).Bind(3, prefix).Run();
    }
}

// Moves a row from `from` (absent: a new row) to `to` in the per-value counts.
void MoveInCounts(SqliteDatabase& db, const std::string& board, std::optional<std::int32_t> from, std::int32_t to) {
    for (int level = 0; level < board::kLevels; ++level) {
        const std::int64_t next = board::Prefix(to, level);
        if (from) {
            const std::int64_t previous = board::Prefix(*from, level);
            if (previous == next) break;  // the levels above share the prefix too
            AddToCounts(db, board, level, previous, -1);
        }
        AddToCounts(db, board, level, next, +1);
    }
    // Only a new row makes the board larger; a raised value keeps its size.
    if (!from) {
        auto& grow = db.Cached(
            "INSERT INTO boards (name, size) VALUES (?1, 1) ON CONFLICT (name) DO UPDATE SET size = size + 1");
        grow.Bind(1, board).Run();
    }
}

}  // namespace

// A checkpoint's flush of the database file slows every commit's sync that
// meets it; small, frequent checkpoints keep that short (at 400 commits a
// second, 200 a checkpoint gave score posts a p99 of 18-40 ms, 20 gave 2-6 ms,
// for the same bytes written).
constexpr int kCommitsPerCheckpoint = 20;

// Borrows one reader connection for as long as the object lives. Holding a second lease on the
// same thread can wait forever: with a single reader, the inner lease waits for the connection
// that the outer one holds.
class SqliteStorage::ReadLease {
public:
    explicit ReadLease(SqliteStorage& owner) : mOwner(owner) {
        std::unique_lock lock(mOwner.mPoolMutex);
        // Blocks until another lease returns its connection; the condition is checked again after
        // each wake-up, because another waiting thread may have taken it first.
        mOwner.mPoolFree.wait(lock, [&] { return !mOwner.mReaders.empty(); });
        mDb = std::move(mOwner.mReaders.back());
        mOwner.mReaders.pop_back();
    }
    ~ReadLease() {
        {
            std::lock_guard lock(mOwner.mPoolMutex);
            mOwner.mReaders.push_back(std::move(mDb));
        }
        // Notified after the mutex is released, so the woken thread does not run straight into a
        // held lock.
        mOwner.mPoolFree.notify_one();
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    SqliteDatabase& Db() { return *mDb; }

private:
    SqliteStorage& mOwner;
    std::unique_ptr<SqliteDatabase> mDb;
};

// Runs `work` on the writer connection and returns its result once the group holding it has
// committed. An exception from `work`, or from the group's commit, is thrown again in the calling
// thread. A plain return value such as OverQuota does not undo anything, so `work` must make its
// refusals before its first change.
template <class Work>
auto SqliteStorage::Write(Work&& work) {
    NoWaiting::Check();
    using Result = decltype(work(*mWriter));
    // Optional, because the result type may have no default constructor and no value exists when
    // `work` throws.
    std::optional<Result> result;
    PendingWrite write;
    // Captures this stack frame by reference, so CommitInGroup may return only when the group is
    // finished with the write.
    write.Run = [&](SqliteDatabase& db) {
        // The savepoint confines a failure to this write: its changes are rolled back and the
        // others in the group still commit.
        db.Run("SAVEPOINT one_write");
        try {
            result.emplace(work(db));
            db.Run("RELEASE one_write");
        } catch (...) {
            // Kept rather than thrown on, since an exception leaving Run would make CommitInGroup
            // give up the whole group.
            write.Failure = std::current_exception();
            db.Run("ROLLBACK TO one_write");
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it
            // before the next write opens one of the same name.
            db.Run("RELEASE one_write");
        }
    };
    CommitInGroup(write);
    if (write.Failure) std::rethrow_exception(write.Failure);
    return std::move(*result);
}

// Commits a group of waiting writes in one transaction, so they share one sync to disk.
void SqliteStorage::CommitInGroup(PendingWrite& write) {
    mGroups.Join(write, [this](std::span<GroupedWrite* const> group) {
        try {
            // Checked before the transaction opens, so with a lost WAL file the group's work does
            // not run at all.
            CheckWal();
            SqliteDatabase::Transaction tx(*mWriter);
            for (GroupedWrite* each : group) static_cast<PendingWrite*>(each)->Run(*mWriter);
            tx.Commit();
        } catch (...) {
            // Nothing of the group is kept: each of its callers hears of it.
            for (GroupedWrite* each : group) {
                auto* pending = static_cast<PendingWrite*>(each);
                // A write that failed by itself keeps its own error; the others get the one that
                // stopped the group.
                if (!pending->Failure) pending->Failure = std::current_exception();
            }
        }
        bool wake = false;
        {
            std::lock_guard checkpoint(mCheckpointMutex);
            // Counts groups, not single writes. The mutex is the one Checkpoints waits on, so the
            // thread cannot miss the change between its check and its sleep.
            wake = ++mCommitsSinceCheckpoint >= kCommitsPerCheckpoint;
        }
        if (wake) mCheckpointWake.notify_one();
    });
}

// Compares the file now at the WAL's path with the inode noted at start, so a deleted file and a
// new one under the same name are both noticed.
bool SqliteStorage::WalIntact() const {
    struct stat now {};
    return !mWalLost && ::stat(mWalPath.c_str(), &now) == 0 && now.st_ino == mWalInode;
}

void SqliteStorage::CheckWal() {
    // Once set, the flag stays set: putting a file back does not allow writes again. The open
    // connections would still write to the old, unlinked file, and those commits would vanish with
    // it when they close.
    if (!WalIntact()) mWalLost = true;
    if (mWalLost)
        throw SqliteError("the database's WAL file " + mWalPath.string() +
                          " was removed or replaced while the server ran; writes are refused until a restart");
}

// Runs on its own thread until mStopping is set. It wakes at kCommitsPerCheckpoint commits, or
// after a second, so the last few commits of a quiet spell are folded in too.
void SqliteStorage::Checkpoints() {
    std::unique_lock lock(mCheckpointMutex);
    while (!mStopping) {
        mCheckpointWake.wait_for(lock, std::chrono::seconds(1),
                                 [&] { return mStopping || mCommitsSinceCheckpoint >= kCommitsPerCheckpoint; });
        if (mStopping) break;
        if (mCommitsSinceCheckpoint == 0) continue;
        // Zeroed before the checkpoint starts, so commits that arrive while it runs count towards
        // the next one.
        mCommitsSinceCheckpoint = 0;
        // Released for the slow part, because CommitInGroup takes this mutex after each group and
        // would otherwise wait for the disk.
        lock.unlock();
        try {
            // PASSIVE copies what it can without waiting for readers or the writer.
            mCheckpointer->Exec("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const std::exception&) {
            // A busy file is checkpointed next time.
        }
        lock.lock();
    }
}

// Runs `work` in one read transaction, so its queries see the same state of the database: a key
// read first still fits the counts read after it. Since it holds a lease, `work` must not call
// Read again.
template <class Work>
auto SqliteStorage::Read(Work&& work) {
    NoWaiting::Check();
    ReadLease lease(*this);
    // Declared after the lease, so it is destroyed first and the connection goes back to the pool
    // with no transaction open.
    SqliteDatabase::Transaction tx(lease.Db(), SqliteDatabase::Transaction::Kind::Read);
    auto result = work(lease.Db());
    tx.Commit();
    return result;
}

SqliteStorage::SqliteStorage(SqliteOptions options) : mOptions(std::move(options)) {
    if (mOptions.File.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(mOptions.File.parent_path(), ec);
    }
    mWriter = std::make_unique<SqliteDatabase>(mOptions.File);
    // The journal mode cannot change inside a transaction, so this comes before Migrate opens one.
    mWriter->Exec("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit. NORMAL leaves the sync to checkpoints, so a
    // power cut can lose the latest commits but does not damage the file.
    mWriter->Exec(mOptions.SyncEveryCommit ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    // SQLite keeps this setting per connection and ignores it inside a transaction, hence its
    // place before Migrate. The REFERENCES clauses are enforced on the writer through it.
    mWriter->Exec("PRAGMA foreign_keys=ON");
    Migrate();
    // Stops commits on this connection from checkpointing by themselves; Checkpoints does it on
    // its own connection, so callers do not wait for it.
    mWriter->Exec("PRAGMA wal_autocheckpoint=0");
    mWalPath = mOptions.File.string() + "-wal";
    struct stat wal {};
    // Migrate has just written in WAL mode, so the file exists by now and its inode can be noted
    // for WalIntact.
    if (::stat(mWalPath.c_str(), &wal) != 0) throw SqliteError("the database's WAL file cannot be created");
    mWalInode = wal.st_ino;
    mCheckpointer = std::make_unique<SqliteDatabase>(mOptions.File);
    // At least one reader is made whatever the option says, since ReadLease would wait forever on
    // an empty pool.
    for (int i = 0; i < std::max(1, mOptions.ReadConnections); ++i) {
        // Readers fetch pages from the process's one map of the file, which a
        // commit does not drop (SQLite's own map is dropped and made again by
        // every reader after every commit it sees).
        auto reader = std::make_unique<SqliteDatabase>(mOptions.File, SharedMapVfs());
        // A reader refuses changes to the database, so a write placed in Read by mistake fails
        // instead of going round the group commit.
        reader->Exec("PRAGMA query_only=ON");
        reader->Exec("PRAGMA mmap_size=1");
        mReaders.push_back(std::move(reader));
    }
    // Started after mCheckpointer is set, because the loop uses it without checking.
    mCheckpointThread = std::thread([this] { Checkpoints(); });
    if (mOptions.MemoryBoards) {
        mBoards = std::make_unique<BoardIndex>();
        // Needs the reader pool, so it comes after the loop that fills it.
        LoadBoards();
    }
}

void SqliteStorage::LoadBoards() {
    // The names are copied out and the lease given back before the boards are filled, because
    // FillBoard takes a lease of its own.
    const auto names = Read([&](SqliteDatabase& db) {
        std::vector<std::string> out;
        auto& all = db.Cached("SELECT name FROM boards ORDER BY name");
        while (all.Step()) out.push_back(all.Text(0));
        return out;
    });
    mBoards->Clear();
    for (const auto& name : names) FillBoard(name);
    // Set last, when the boards listed above have been filled.
    mBoards->SetReady(true);
}

// Feeds the index the whole board from one snapshot, best row first. The database work sits inside
// the callback, so it happens when Fill asks for it.
void SqliteStorage::FillBoard(const std::string& board) {
    mBoards->Fill(board, [&](const BoardIndex::RowSink& add) {
        Read([&](SqliteDatabase& db) {
            auto& rows = db.Cached(
                "SELECT s.sort_key, s.player, p.player_id, COALESCE(p.display_name, '') FROM statistics s "
                "INDEXED BY statistics_rank JOIN players p ON p.id = s.player "
                "WHERE s.name = ?1 ORDER BY s.sort_key DESC");
            rows.Bind(1, board);
            while (rows.Step()) add(rows.Int(0), rows.Int(1), rows.Text(2), rows.Text(3));
            rows.Reset();
            return true;
        });
    });
}

// Loads the whole board again from the database; without memory boards there is nothing to bring
// up to date.
void SqliteStorage::BoardChanged(const std::string& board) {
    if (mBoards) FillBoard(board);
}

// Call it after the commit, since the name is read back through a reader connection. The index is
// given a function rather than the name, so it gets the name stored at the moment it asks, or
// nullopt when the player row does not exist.
void SqliteStorage::PlayerRenamed(std::int64_t playerRow) {
    if (!mBoards) return;
    mBoards->Rename(playerRow, [&]() -> std::optional<std::string> {
        return Read([&](SqliteDatabase& db) -> std::optional<std::string> {
            auto& name = db.Cached("SELECT COALESCE(display_name, '') FROM players WHERE id = ?1");
            name.Bind(1, playerRow);
            if (!name.Step()) return std::nullopt;
            std::string out = name.Text(0);
            name.Reset();
            return out;
        });
    });
}

// Brings committed raises into the memory boards. It must follow a successful Write: the functions
// passed along read through the pool and would not see an uncommitted change.
void SqliteStorage::Publish(std::int64_t playerRow, const std::vector<Raised>& raised) {
    if (!mBoards) return;
    for (const auto& row : raised) {
        // The epoch was noted in RaiseStatistics, before the commit. The last function reads the
        // key stored now, which may already be higher than row.Key when another post came in
        // between.
        mBoards->Raise(
            row.Board, playerRow, row.Key,
            [&] {
                return Read([&](SqliteDatabase& db) {
                    auto& find = db.Cached("SELECT player_id, COALESCE(display_name, '') FROM players WHERE id = ?1");
                    find.Bind(1, playerRow);
                    BoardIndex::Player player;
                    if (find.Step()) player = {find.Text(0), find.Text(1)};
                    find.Reset();
                    return player;
                });
            },
            row.Epoch,
            [&] {
                return Read([&](SqliteDatabase& db) -> std::optional<std::int64_t> {
                    auto& own = db.Cached("SELECT sort_key FROM statistics WHERE player = ?1 AND name = ?2");
                    own.Bind(1, playerRow).Bind(2, row.Board);
                    std::optional<std::int64_t> key;
                    if (own.Step()) key = own.Int(0);
                    own.Reset();
                    return key;
                });
            });
    }
}

SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard lock(mCheckpointMutex);
        // Set under the mutex, so the thread either sees it in its check or is already waiting
        // when the notification comes.
        mStopping = true;
    }
    mCheckpointWake.notify_one();
    // The thread uses mCheckpointer, so it has to end before that connection is closed.
    if (mCheckpointThread.joinable()) mCheckpointThread.join();
    mCheckpointer.reset();
    mReaders.clear();
    // The last connection to close folds the WAL back into the file.
    mWriter.reset();
}

// Brings the database to SchemaVersion in one transaction, so a step that fails leaves the old
// schema and the old version number together. A new file reports version 0 and runs all the steps;
// one at version 3 runs kSchemaV4 and kSchemaV5.
void SqliteStorage::Migrate() {
    SqliteDatabase::Transaction tx(*mWriter);
    int version = 0;
    {
        auto versionQuery = mWriter->Prepare("PRAGMA user_version");
        if (versionQuery.Step()) version = static_cast<int>(versionQuery.Int(0));
    }
    // Refused before anything is changed, as the tables may have a meaning this program does not
    // know.
    if (version > SchemaVersion)
        throw SqliteError("the database was written by a newer version (schema " + std::to_string(version) +
                          ", this program knows up to " + std::to_string(SchemaVersion) + ")");
    if (version < 1) mWriter->Exec(kSchemaV1);
    if (version < 2) {
        mWriter->Exec(kSchemaV2);
        // kSchemaV2 creates board_nodes empty; this counts the statistics that are already there.
        CountBoards(*mWriter);
    }
    if (version < 3) mWriter->Exec(kSchemaV3);
    if (version < 4) mWriter->Exec(kSchemaV4);
    if (version < 5) mWriter->Exec(kSchemaV5);
    // Later versions add their steps here.
    // Written at every start, also when nothing changes: a file or folder the
    // server cannot write stops the start here rather than failing every write later.
    mWriter->Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion)).c_str());
    tx.Commit();
}

// Rebuilds both count tables from the statistics rows, so it also mends counts that no longer
// match. The caller must hold a write transaction, or readers could see the tables empty.
void SqliteStorage::CountBoards(SqliteDatabase& db) {
    db.Exec("DELETE FROM boards; DELETE FROM board_nodes;");
    db.Exec("INSERT INTO boards (name, size) SELECT name, COUNT(*) FROM statistics GROUP BY name");
    // The shift must give the same prefixes as board::Prefix, because MoveInCounts later changes
    // these rows. A value of 5 becomes 2147483653 at level 0 and 134217728 at level 1, which it
    // shares with the values 0 to 15.
    auto fill = db.Prepare(
        "INSERT INTO board_nodes (name, level, prefix, count) "
        "SELECT name, ?1, (value + 2147483648) >> (4 * ?1), COUNT(*) FROM statistics "
        "GROUP BY name, (value + 2147483648) >> (4 * ?1)");
    for (int level = 0; level < board::kLevels; ++level) {
        fill.Reset();
        fill.Bind(1, std::int64_t{level}).Run();
    }
}

void SqliteStorage::RecountBoards() {
    Write([&](SqliteDatabase& db) {
        CountBoards(db);
        return true;
    });
    // The memory boards are loaded again once the new counts are committed.
    if (mBoards) LoadBoards();
}

// Finds the player and stamps the login in one statement; nullopt means the hash belongs to no
// player, and nothing was changed.
std::optional<PlayerRecord> SqliteStorage::LoginPlayer(const std::string& customIdHash) {
    return Write([&](SqliteDatabase& db) -> std::optional<PlayerRecord> {
        auto& login = db.Cached("UPDATE players SET last_login_at = " VANTOREL_NOW
                                " WHERE custom_id_hash = ?1 RETURNING " VANTOREL_PLAYER_COLUMNS);
        login.Bind(1, customIdHash);
        if (login.Step()) {
            PlayerRecord player = ReadPlayer(login);
            login.Reset();
            return player;
        }
        login.Reset();
        // The hash may be one handed out by OfferCustomId. Its first use makes it the player's
        // identifier and clears the offer; from then on the old identifier finds nobody.
        auto& adopt = db.Cached("UPDATE players SET last_login_at = " VANTOREL_NOW
                                ", custom_id_hash = ?1, next_custom_id_hash = NULL"
                                " WHERE next_custom_id_hash = ?1 RETURNING " VANTOREL_PLAYER_COLUMNS);
        adopt.Bind(1, customIdHash);
        if (!adopt.Step()) return std::nullopt;
        PlayerRecord player = ReadPlayer(adopt);
        adopt.Reset();
        return player;
    });
}

// The current identifier goes on working until LoginPlayer sees the new one. A second offer
// replaces the first, and the unique index refuses a hash already on offer to another player.
void SqliteStorage::OfferCustomId(std::int64_t playerRow, const std::string& customIdHash) {
    Write([&](SqliteDatabase& db) {
        db.Cached("UPDATE players SET next_custom_id_hash = ?1 WHERE id = ?2")
            .Bind(1, customIdHash)
            .Bind(2, playerRow)
            .Run();
        return true;
    });
}

// Returns the player already stored under this hash, if there is one, so two simultaneous first
// logins end up with the same player. A nullopt means that playerId is taken, and the caller can
// try again with another.
std::optional<PlayerRecord> SqliteStorage::CreatePlayer(const std::string& customIdHash, const std::string& playerId) {
    return Write([&](SqliteDatabase& db) -> std::optional<PlayerRecord> {
        auto& existing = db.Cached("SELECT " VANTOREL_PLAYER_COLUMNS " FROM players WHERE custom_id_hash = ?1");
        existing.Bind(1, customIdHash);
        if (existing.Step()) return ReadPlayer(existing);
        auto& taken = db.Cached("SELECT 1 FROM players WHERE player_id = ?1");
        taken.Bind(1, playerId);
        if (taken.Step()) return std::nullopt;
        auto& insert = db.Cached(
            "INSERT INTO players (player_id, custom_id_hash, created_at, last_login_at) VALUES "
            "(?1, ?2, " VANTOREL_NOW ", " VANTOREL_NOW ") RETURNING " VANTOREL_PLAYER_COLUMNS);
        insert.Bind(1, playerId).Bind(2, customIdHash);
        if (!insert.Step()) throw SqliteError("the new player was not stored");
        PlayerRecord player = ReadPlayer(insert);
        insert.Reset();
        return player;
    });
}

std::optional<PlayerRecord> SqliteStorage::FindPlayer(const std::string& playerId) {
    return Read([&](SqliteDatabase& db) -> std::optional<PlayerRecord> {
        auto& find = db.Cached("SELECT " VANTOREL_PLAYER_COLUMNS " FROM players WHERE player_id = ?1");
        find.Bind(1, playerId);
        if (!find.Step()) return std::nullopt;
        return ReadPlayer(find);
    });
}

NameOutcome SqliteStorage::SetDisplayName(std::int64_t playerRow, const std::string& name,
                                          const std::string& skeleton) {
    const NameOutcome outcome = Write([&](SqliteDatabase& db) {
        // An empty skeleton skips the comparison and is stored as NULL, so NamesWithoutSkeleton
        // will list the name again.
        if (!skeleton.empty()) {
            // Leaves out the player's own row, so changing to a variant of one's own name is
            // allowed. Check and update are one write on the single writer connection, so two
            // players cannot both pass the check with names that look alike.
            auto& alike = db.Cached("SELECT 1 FROM players WHERE name_skeleton = ?1 AND id <> ?2 LIMIT 1");
            alike.Bind(1, skeleton).Bind(2, playerRow);
            const bool taken = alike.Step();
            alike.Reset();
            if (taken) return NameOutcome::LooksLikeAnother;
        }
        auto& set = db.Cached("UPDATE players SET display_name = ?1, name_skeleton = ?2 WHERE id = ?3");
        set.Bind(1, name);
        if (skeleton.empty())
            set.BindNull(2);
        else
            set.Bind(2, skeleton);
        set.Bind(3, playerRow).Run();
        return NameOutcome::Done;
    });
    // After the commit, because PlayerRenamed reads the stored name.
    if (outcome == NameOutcome::Done) PlayerRenamed(playerRow);
    return outcome;
}

// Works in pages by row id: pass 0 first and then the last id received. Rows that get no skeleton
// are passed over in that way instead of coming back on the next page.
std::vector<std::pair<std::int64_t, std::string>> SqliteStorage::NamesWithoutSkeleton(std::int64_t afterRow,
                                                                                      int limit) {
    return Read([&](SqliteDatabase& db) {
        auto& names = db.Cached(
            "SELECT id, display_name FROM players WHERE id > ?1 AND display_name IS NOT NULL "
            "AND name_skeleton IS NULL ORDER BY id LIMIT ?2");
        names.Bind(1, afterRow).Bind(2, std::int64_t{limit});
        std::vector<std::pair<std::int64_t, std::string>> out;
        while (names.Step()) out.emplace_back(names.Int(0), names.Text(1));
        return out;
    });
}

// Does not look for look-alikes, and the index on the column is not unique, so existing names that
// resemble each other are all kept. The whole batch is stored or none of it.
void SqliteStorage::SetNameSkeletons(const std::vector<std::pair<std::int64_t, std::string>>& skeletons) {
    Write([&](SqliteDatabase& db) {
        auto& set = db.Cached("UPDATE players SET name_skeleton = ?1 WHERE id = ?2");
        for (const auto& [row, skeleton] : skeletons) {
            set.Reset();
            set.Bind(1, skeleton).Bind(2, row).Run();
        }
        return true;
    });
}

// Checks the quota against the totals kept in the player's row, so the cost follows the size of
// the update and not of the stored data.
WriteOutcome SqliteStorage::UpdateUserData(std::int64_t playerRow, const std::map<std::string, std::string>& data,
                                           const UserDataQuota& quota) {
    return Write([&](SqliteDatabase& db) {
        auto& totals = db.Cached("SELECT data_keys, data_bytes FROM players WHERE id = ?1");
        totals.Bind(1, playerRow);
        if (!totals.Step()) throw SqliteError("no player row " + std::to_string(playerRow));
        std::int64_t keys = totals.Int(0);
        std::int64_t bytes = totals.Int(1);
        totals.Reset();
        // The cast makes LENGTH count bytes; on text it counts characters, and that would not
        // match value.size().
        auto& old = db.Cached("SELECT LENGTH(CAST(value AS BLOB)) FROM user_data WHERE player = ?1 AND key = ?2");
        for (const auto& [key, value] : data) {
            old.Reset();
            old.Bind(1, playerRow).Bind(2, key);
            if (old.Step()) {
                // The key is already counted, so only the difference in the value matters:
                // replacing "hello" with "hi" gives 2 - 5 = -3.
                bytes += static_cast<std::int64_t>(value.size()) - old.Int(0);
            } else {
                ++keys;
                // A new entry costs its key as well: "ab" with the value "hello" adds 7 bytes.
                bytes += static_cast<std::int64_t>(key.size() + value.size());
            }
        }
        // Judges the totals after the whole batch and before the first insert, so an update over
        // quota stores nothing.
        if (keys > quota.MaxKeys || bytes > quota.MaxBytes) return WriteOutcome::OverQuota;
        auto& upsert =
            db.Cached("INSERT INTO user_data (player, key, value, updated_at) VALUES (?1, ?2, ?3, " VANTOREL_NOW
                      ") ON CONFLICT (player, key) DO UPDATE SET value = excluded.value, "
                      "updated_at = excluded.updated_at");
        for (const auto& [key, value] : data) {
            upsert.Reset();
            upsert.Bind(1, playerRow).Bind(2, key).Bind(3, value).Run();
        }
        // Must stay in the same write as the rows above, since the next call starts from these
        // totals and does not count again.
        db.Cached("UPDATE players SET data_keys = ?1, data_bytes = ?2 WHERE id = ?3")
            .Bind(1, keys)
            .Bind(2, bytes)
            .Bind(3, playerRow)
            .Run();
        return WriteOutcome::Done;
    });
}

// No keys means all of the player's data. A requested key that is not stored is missing from the
// result, which sets it apart from one stored as empty text.
std::map<std::string, std::string> SqliteStorage::GetUserData(std::int64_t playerRow,
                                                              const std::vector<std::string>& keys) {
    return Read([&](SqliteDatabase& db) {
        std::map<std::string, std::string> data;
        if (keys.empty()) {
            auto& all = db.Cached("SELECT key, value FROM user_data WHERE player = ?1");
            all.Bind(1, playerRow);
            while (all.Step()) data[all.Text(0)] = all.Text(1);
        } else {
            auto& one = db.Cached("SELECT value FROM user_data WHERE player = ?1 AND key = ?2");
            for (const auto& key : keys) {
                one.Reset();
                one.Bind(1, playerRow).Bind(2, key);
                if (one.Step()) data[key] = one.Text(0);
            }
        }
        return data;
    });
}

WriteOutcome SqliteStorage::UpdateStatistics(std::int64_t playerRow, const std::vector<StoredStatistic>& statistics,
                                             std::int64_t maxPerPlayer) {
    // What a reader sees is committed and on disk, unless the WAL went (then the
    // write below refuses the post).
    if (WalIntact()) {
        std::vector<std::string> names;
        for (const auto& statistic : statistics) names.push_back(statistic.Name);
        if (RaisesNothing(GetStatistics(playerRow, names), statistics)) return WriteOutcome::Done;
    }
    std::vector<Raised> raised;
    const WriteOutcome outcome = Write([&](SqliteDatabase& db) {
        // The list then holds only what this run of the write raised.
        raised.clear();
        return RaiseStatistics(db, playerRow, statistics, maxPerPlayer, raised);
    });
    // Reached only when the commit succeeded, as Write throws otherwise; a refusal leaves the list
    // empty.
    Publish(playerRow, raised);
    return outcome;
}

// Stores the statistics that beat the player's present value and lists them for Publish. It must
// run inside Write, because rows, counts and the sequence counter have to change together.
WriteOutcome SqliteStorage::RaiseStatistics(SqliteDatabase& db, std::int64_t playerRow,
                                            const std::vector<StoredStatistic>& statistics,
                                            std::int64_t maxPerPlayer, std::vector<Raised>& raised) {
    auto& current = db.Cached("SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
    auto& held = db.Cached("SELECT COUNT(*) FROM statistics WHERE player = ?1");
    held.Bind(1, playerRow);
    std::int64_t count = Scalar(held);
    std::set<std::string> added;
    for (const auto& statistic : statistics) {
        current.Reset();
        current.Bind(1, playerRow).Bind(2, statistic.Name);
        // The set keeps a name given twice from counting twice: a player with 9 statistics who
        // posts one new name two times comes to 10, not 11.
        if (!current.Step() && added.insert(statistic.Name).second) ++count;
    }
    // Comes before any change, because the refusal is a return value and Write commits whatever
    // was done before it.
    if (count > maxPerPlayer) return WriteOutcome::OverQuota;

    // One counter serves all boards and moves on with each raise. The first use inserts 1; later
    // ones add 1 and return the new number.
    auto& nextSeq = db.Cached(
        "INSERT INTO counters (name, value) VALUES ('achievement', 1) "
        "ON CONFLICT (name) DO UPDATE SET value = value + 1 RETURNING value");
    auto& upsert = db.Cached(
        "INSERT INTO statistics (player, name, value, achieved_seq, updated_at, sort_key) "
        "VALUES (?1, ?2, ?3, ?4, " VANTOREL_NOW
        ", ?5) ON CONFLICT (player, name) DO UPDATE SET value = excluded.value, "
        "achieved_seq = excluded.achieved_seq, updated_at = excluded.updated_at, sort_key = excluded.sort_key");
    for (const auto& statistic : statistics) {
        current.Reset();
        current.Bind(1, playerRow).Bind(2, statistic.Name);
        std::optional<std::int32_t> previous;
        // Read again inside the loop, so a name that occurs twice is compared with what its first
        // occurrence stored.
        if (current.Step()) previous = static_cast<std::int32_t>(current.Int(0));
        current.Reset();
        // An equal value is skipped too, so the player keeps the earlier sequence and with it the
        // place ahead of later players with that value.
        if (previous && *previous >= statistic.Value) continue;
        nextSeq.Reset();
        if (!nextSeq.Step()) throw SqliteError("the achievement counter returned no value");
        const std::int64_t seq = nextSeq.Int(0);
        nextSeq.Reset();
        // The sequence has a fixed number of bits below the value in the sort key; a larger number
        // would spoil the order.
        if (seq > board::kMaxSequence) throw SqliteError("the achievement counter is exhausted");
        // Uses the value held before the upsert, or nullopt for a new row, which also adds one to
        // the board's size.
        MoveInCounts(db, statistic.Name, previous, statistic.Value);
        upsert.Reset();
        upsert.Bind(1, playerRow)
            .Bind(2, statistic.Name)
            .Bind(3, std::int64_t{statistic.Value})
            .Bind(4, seq)
            .Bind(5, board::Key(statistic.Value, seq))
            .Run();
        // The epoch is taken before the commit and travels with the key to Publish.
        if (mBoards)
            raised.push_back({statistic.Name, board::Key(statistic.Value, seq), mBoards->Epoch(statistic.Name)});
    }
    return WriteOutcome::Done;
}

// Without names, all statistics sorted by name. With names, those the player has, in the order
// asked and once each even if a name is repeated; the others are left out.
std::vector<StoredStatistic> SqliteStorage::GetStatistics(std::int64_t playerRow,
                                                          const std::vector<std::string>& names) {
    return Read([&](SqliteDatabase& db) {
        std::vector<StoredStatistic> out;
        if (names.empty()) {
            auto& all = db.Cached("SELECT name, value FROM statistics WHERE player = ?1 ORDER BY name");
            all.Bind(1, playerRow);
            while (all.Step()) out.push_back({all.Text(0), static_cast<std::int32_t>(all.Int(1))});
            return out;
        }
        auto& one = db.Cached("SELECT value FROM statistics WHERE player = ?1 AND name = ?2");
        std::set<std::string> seen;
        for (const auto& name : names) {
            if (!seen.insert(name).second) continue;
            one.Reset();
            one.Bind(1, playerRow).Bind(2, name);
            if (one.Step()) out.push_back({name, static_cast<std::int32_t>(one.Int(0))});
        }
        return out;
    });
}

// `start` counts from 0. The memory boards may decline with an empty optional, and then the
// database answers.
std::vector<LeaderboardRow> SqliteStorage::ReadBoard(const std::string& board, std::int64_t start, std::int64_t count) {
    if (mBoards)
        if (auto rows = mBoards->Read(board, start, count)) return std::move(*rows);
    return Read([&](SqliteDatabase& db) {
        std::vector<LeaderboardRow> rows;
        if (start == 0) {
            // The largest possible key lies above any row, so the read begins at the top without a
            // search.
            ReadDown(db, board, std::numeric_limits<std::int64_t>::max(), 0, count, 0, rows);
        } else if (auto at = ValueAt(db, board, start)) {
            // Jumps to the right value first and then skips only rows of that value. If 990 rows
            // have higher values and start is 1000, the read begins at that value's highest key
            // with an offset of 10. A start past the end gives an empty list.
            ReadDown(db, board, board::HighestKeyOf(at->first), at->second, count, start, rows);
        }
        return rows;
    });
}

// A window of up to `count` rows that includes the player, or nothing when the player has no row
// on this board. The key, the place and both halves come from one snapshot, so the positions fit
// together.
std::vector<LeaderboardRow> SqliteStorage::ReadAroundPlayer(const std::string& board, std::int64_t playerRow,
                                                            std::int64_t count) {
    if (mBoards)
        if (auto rows = mBoards->Around(board, playerRow, count)) return std::move(*rows);
    return Read([&](SqliteDatabase& db) {
        std::vector<LeaderboardRow> rows;
        auto& own = db.Cached("SELECT sort_key FROM statistics WHERE player = ?1 AND name = ?2");
        own.Bind(1, playerRow).Bind(2, board);
        if (!own.Step()) return rows;
        const std::int64_t key = own.Int(0);
        own.Reset();
        const auto [position, size] = PlaceOfKey(db, board, key);
        const std::int64_t start = board::WindowStart(position, size, count);
        // A board smaller than the window is shown whole.
        const std::int64_t shown = std::min(count, size);
        // For position 10, a window of 5 and a start of 8, this reads the rows at 8 and 9, and the
        // next call reads 5 - 2 = 3 rows at 10, 11 and 12. The second read includes the player's
        // own key, the first does not.
        rows = ReadUp(db, board, key, position - start, position);
        ReadDown(db, board, key, 0, shown - (position - start), start, rows);
        return rows;
    });
}

// Nullopt means the player has no value on this board, as opposed to position 0, which is the best
// row.
std::optional<BoardPlace> SqliteStorage::PlaceOf(const std::string& board, std::int64_t playerRow) {
    if (mBoards)
        if (auto place = mBoards->Place(board, playerRow)) return *place;
    return Read([&](SqliteDatabase& db) -> std::optional<BoardPlace> {
        auto& own = db.Cached("SELECT sort_key FROM statistics WHERE player = ?1 AND name = ?2");
        own.Bind(1, playerRow).Bind(2, board);
        if (!own.Step()) return std::nullopt;
        const std::int64_t key = own.Int(0);
        own.Reset();
        return PlaceOfKey(db, board, key);
    });
}

std::int64_t SqliteStorage::BoardSize(const std::string& board) {
    if (mBoards)
        if (auto size = mBoards->Size(board)) return *size;
    return Read([&](SqliteDatabase& db) { return SizeOf(db, board); });
}

void SqliteStorage::CreateTimedGame(const TimedGameRow& game) {
    Write([&](SqliteDatabase& db) {
        db.Cached("INSERT INTO timed_games (game_id, player, board, seed, seconds, started_ms) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .Bind(1, game.GameId)
            .Bind(2, game.PlayerRow)
            .Bind(3, game.Board)
            .Bind(4, std::int64_t{game.Seed})
            .Bind(5, std::int64_t{game.Seconds})
            .Bind(6, game.StartedMs)
            .Run();
        return true;
    });
}

// A game is open as long as closed_at is NULL; the query reduces the column to that yes or no.
std::optional<TimedGameRow> SqliteStorage::FindTimedGame(const std::string& gameId) {
    return Read([&](SqliteDatabase& db) -> std::optional<TimedGameRow> {
        auto& find = db.Cached(
            "SELECT game_id, player, board, seed, seconds, started_ms, closed_at IS NOT NULL FROM timed_games "
            "WHERE game_id = ?1");
        find.Bind(1, gameId);
        if (!find.Step()) return std::nullopt;
        return TimedGameRow{find.Text(0),
                            find.Int(1),
                            find.Text(2),
                            static_cast<std::uint32_t>(find.Int(3)),
                            static_cast<int>(find.Int(4)),
                            find.Int(5),
                            find.Int(6) != 0};
    });
}

// Stores the score and closes the game in one write, so a game can count for a board once at most,
// even if two closing calls arrive together.
CloseOutcome SqliteStorage::CloseTimedGame(const std::string& gameId, int hands, int mistakes, int score,
                                           std::int64_t maxPerPlayer) {
    std::vector<Raised> raised;
    std::int64_t player = 0;
    const CloseOutcome outcome = Write([&](SqliteDatabase& db) {
        raised.clear();
        auto& game = db.Cached("SELECT player, board FROM timed_games WHERE game_id = ?1 AND closed_at IS NULL");
        game.Bind(1, gameId);
        // An unknown game id gives the same answer as a closed one, because the query looks for
        // open games only.
        if (!game.Step()) return CloseOutcome::AlreadyClosed;
        player = game.Int(0);
        const std::string board = game.Text(1);
        game.Reset();
        // Over quota nothing has been changed yet, and returning here leaves the game open.
        if (RaiseStatistics(db, player, {{board, score}}, maxPerPlayer, raised) == WriteOutcome::OverQuota)
            return CloseOutcome::OverQuota;
        db.Cached("UPDATE timed_games SET closed_at = " VANTOREL_NOW
                  ", hands = ?2, mistakes = ?3, score = ?4 WHERE game_id = ?1")
            .Bind(1, gameId)
            .Bind(2, std::int64_t{hands})
            .Bind(3, std::int64_t{mistakes})
            .Bind(4, std::int64_t{score})
            .Run();
        return CloseOutcome::Closed;
    });
    // When no game was found, player is still 0, but the list is empty and nothing is published.
    Publish(player, raised);
    return outcome;
}

// The first refusal for a board and reason makes the row with count 1; later ones add to it.
void SqliteStorage::CountRefusal(const std::string& board, const std::string& reason) {
    Write([&](SqliteDatabase& db) {
        db.Cached("INSERT INTO timed_refusals (board, reason, count) VALUES (?1, ?2, 1) "
                  "ON CONFLICT (board, reason) DO UPDATE SET count = count + 1")
            .Bind(1, board)
            .Bind(2, reason)
            .Run();
        return true;
    });
}

std::vector<RefusalCount> SqliteStorage::Refusals() {
    return Read([&](SqliteDatabase& db) {
        std::vector<RefusalCount> out;
        auto& all = db.Cached("SELECT board, reason, count FROM timed_refusals ORDER BY board, reason");
        while (all.Step()) out.push_back({all.Text(0), all.Text(1), all.Int(2)});
        return out;
    });
}

// The primary key on the receipt hash decides, so of two simultaneous claims one wins. A repeat by
// the same player is also AlreadyClaimed.
ClaimOutcome SqliteStorage::ClaimPurchase(const PurchaseRecord& purchase) {
    return Write([&](SqliteDatabase& db) {
        db.Cached(
              "INSERT INTO purchases (receipt_hash, player, product_id, currency, price, validated_at) "
              "VALUES (?1, ?2, ?3, ?4, ?5, " VANTOREL_NOW ") ON CONFLICT (receipt_hash) DO NOTHING")
            .Bind(1, purchase.TokenHash)
            .Bind(2, purchase.PlayerRow)
            .Bind(3, purchase.ProductId)
            .Bind(4, purchase.Currency)
            .Bind(5, purchase.Price)
            .Run();
        // DO NOTHING leaves the change count at 0 when the hash is already stored.
        return db.Changes() == 1 ? ClaimOutcome::Claimed : ClaimOutcome::AlreadyClaimed;
    });
}

RemoteValueSet SqliteStorage::ActiveRemoteValues() {
    return Read([&](SqliteDatabase& db) {
        auto& newest =
            db.Cached("SELECT version, published_at, body FROM remote_value_sets ORDER BY version DESC LIMIT 1");
        // Before the first publication the answer is a default set, not an error.
        if (!newest.Step()) return RemoteValueSet{};
        return ParseRemoteValueSet(newest.Int(0), newest.Text(1), newest.Text(2));
    });
}

// With a base, publishes only if that is still the newest version: with base 3 and version 4
// stored, it returns nullopt and inserts nothing. Base 0 stands for nothing published yet, and no
// base skips the check. Call it inside a write transaction.
std::optional<std::int64_t> InsertRemoteValueSet(SqliteDatabase& db, const std::map<std::string, RemoteScalar>& values,
                                                 std::optional<std::int64_t> base) {
    // The write lock is held here, so no other process publishes in between.
    if (base && Scalar(db.Cached("SELECT COALESCE(MAX(version), 0) FROM remote_value_sets")) != *base)
        return std::nullopt;
    db.Cached("INSERT INTO remote_value_sets (published_at, body) VALUES (" VANTOREL_NOW ", ?1)")
        .Bind(1, RemoteValuesText(values))
        .Run();
    // The version column is the table's INTEGER PRIMARY KEY, which SQLite treats as the row id, so
    // this is the new version number.
    return db.LastInsertRowId();
}

std::optional<std::int64_t> SqliteStorage::PublishRemoteValues(const std::map<std::string, RemoteScalar>& values,
                                                               std::optional<std::int64_t> base) {
    return Write([&](SqliteDatabase& db) { return InsertRemoteValueSet(db, values, base); });
}

// The records of one call are stored together or not at all, and one failing record undoes the
// batch.
void SqliteStorage::AppendAnalytics(std::int64_t playerRow, const std::vector<AnalyticsRecord>& records) {
    Write([&](SqliteDatabase& db) {
        auto& insert = db.Cached(
            "INSERT INTO analytics (player, received_at, client_time, kind, name, detail) "
            "VALUES (?1, " VANTOREL_NOW ", ?2, ?3, ?4, ?5)");
        for (const auto& record : records) {
            insert.Reset();
            insert.Bind(1, playerRow)
                .Bind(2, record.ClientTime)
                .Bind(3, record.Kind)
                .Bind(4, record.Name)
                .Bind(5, record.Detail)
                .Run();
        }
        return true;
    });
}

// Deletes up to `limit` old rows and answers how many went, so a caller can work in short batches
// between other writes. An answer below the limit means the batch reached newer rows or the end of
// the table.
std::int64_t SqliteStorage::DeleteAnalyticsBefore(std::chrono::system_clock::time_point cutoff, int limit) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(cutoff);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[32];
    // Has the same layout and time zone as VANTOREL_NOW, as required for comparing it with
    // received_at as text. The cutoff is cut down to whole seconds.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return Write([&](SqliteDatabase& db) -> std::int64_t {
        // The oldest rows by key (ids grow with time), so a batch reads only itself.
        db.Cached("DELETE FROM analytics WHERE id IN (SELECT id FROM analytics ORDER BY id LIMIT ?2) "
                  "AND received_at < ?1")
            .Bind(1, std::string_view(text))
            .Bind(2, static_cast<std::int64_t>(limit))
            .Run();
        return db.Changes();
    });
}

std::int64_t SqliteStorage::AnalyticsCount() {
    return Read([&](SqliteDatabase& db) { return Scalar(db.Cached("SELECT COUNT(*) FROM analytics")); });
}

// The value is dropped; what counts is that a reader could be borrowed and a query run, since a
// failure comes out as an exception. It does not try the writer.
void SqliteStorage::Ping() {
    Read([&](SqliteDatabase& db) { return Scalar(db.Cached("SELECT 1")); });
}

// Gathers the whole summary in one snapshot, so the totals, statistics and purchase count belong
// to the same moment. Nullopt for an unknown player.
std::optional<PlayerSummary> SqliteStorage::Summarise(const std::string& playerId) {
    return Read([&](SqliteDatabase& db) -> std::optional<PlayerSummary> {
        auto& find =
            db.Cached("SELECT " VANTOREL_PLAYER_COLUMNS ", data_keys, data_bytes FROM players WHERE player_id = ?1");
        find.Bind(1, playerId);
        if (!find.Step()) return std::nullopt;
        PlayerSummary summary;
        summary.Player = ReadPlayer(find);
        // Indexes 5 and 6 follow the five columns of VANTOREL_PLAYER_COLUMNS, so a change to that
        // macro moves them.
        summary.DataKeys = find.Int(5);
        summary.DataBytes = find.Int(6);
        find.Reset();
        auto& statistics = db.Cached("SELECT name, value FROM statistics WHERE player = ?1 ORDER BY name");
        statistics.Bind(1, summary.Player.Row);
        while (statistics.Step())
            summary.Statistics.push_back({statistics.Text(0), static_cast<std::int32_t>(statistics.Int(1))});
        auto& purchases = db.Cached("SELECT COUNT(*) FROM purchases WHERE player = ?1");
        purchases.Bind(1, summary.Player.Row);
        summary.Purchases = Scalar(purchases);
        return summary;
    });
}

// Copies the database through a pooled reader, so one connection is missing from the pool until
// the copy ends. An existing file at the target is overwritten.
bool SqliteStorage::BackupTo(const std::filesystem::path& file) {
    ReadLease lease(*this);
    // The copy holds every player's data: readable by its owner alone, whatever
    // the umask (SQLite gives its journal the same mode).
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    // The mode passed to open applies only when the file is created; fchmod sets it on an existing
    // file as well.
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        // Taken before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw SqliteError("cannot create the backup file " + file.string() + ": " + reason);
    }
    ::close(fd);
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(file.string().c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; it carries the message and
        // still has to be closed.
        const std::string message = target ? sqlite3_errmsg(target) : "out of memory";
        sqlite3_close(target);
        throw SqliteError("cannot create the backup file " + file.string() + ": " + message);
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", lease.Db().Handle(), "main");
    // The -1 copies all pages in a single step. When the backup could not be set up, the reason is
    // stored in the target's handle.
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
    if (backup) sqlite3_backup_finish(backup);
    // Copied before the close below frees the handle and its message.
    const std::string message = sqlite3_errmsg(target);
    sqlite3_close(target);
    // DONE is the code for a complete copy; OK would mean that pages are left.
    if (rc != SQLITE_DONE) throw SqliteError("the backup failed: " + message);
    return true;
}

}  // namespace server
