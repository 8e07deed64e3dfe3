// Readers on the shared map see every commit, through the file's growth (new
// maps), its shrinking (a vacuum) and concurrent checkpoints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDatabase.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteSharedMap.h"
#include "sqlite/SqliteStatement.h"

namespace {

using server::SqliteDatabase;
using server::SqliteStatement;

std::unique_ptr<SqliteDatabase> OpenWriter(const std::filesystem::path& file) {
    auto db = std::make_unique<SqliteDatabase>(file);
    db->Exec("PRAGMA journal_mode=WAL");
    db->Exec("PRAGMA wal_autocheckpoint=0");
    db->Exec("CREATE TABLE IF NOT EXISTS rows (id INTEGER PRIMARY KEY, payload TEXT NOT NULL, check_value INTEGER)");
    return db;
}

std::unique_ptr<SqliteDatabase> OpenReader(const std::filesystem::path& file) {
    auto db = std::make_unique<SqliteDatabase>(file, server::SharedMapVfs());
    db->Exec("PRAGMA query_only=ON");
    db->Exec("PRAGMA mmap_size=1");
    return db;
}

// Rows [first, first + count), each with a page-sized payload that says its id.
void Insert(SqliteDatabase& db, std::int64_t first, std::int64_t count) {
    SqliteDatabase::Transaction tx(db);
    auto insert = db.Prepare("INSERT INTO rows (id, payload, check_value) VALUES (?1, printf('%03000d', ?1), ?1 * 7)");
    for (std::int64_t id = first; id < first + count; ++id) {
        insert.Reset();
        insert.Bind(1, id).Run();
    }
    tx.Commit();
}

struct Seen {
    std::int64_t Rows = 0;
    std::int64_t Wrong = 0;  // rows whose payload or check value is not their own
};

Seen ReadAll(SqliteDatabase& db) {
    SqliteDatabase::Transaction tx(db, SqliteDatabase::Transaction::Kind::Read);
    auto all = db.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(payload != printf('%03000d', id) OR check_value != id * 7), 0) FROM rows");
    Seen seen;
    if (all.Step()) seen = {all.Int(0), all.Int(1)};
    all.Reset();
    tx.Commit();
    return seen;
}

bool FileIsMapped(const std::filesystem::path& file) {
    std::ifstream maps("/proc/self/maps");
    const std::string name = std::filesystem::canonical(file).string();
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0) return true;
    return false;
}

std::int64_t FileSize(const std::filesystem::path& file) {
    return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

TEST(SqliteSharedMapTest, ReadersSeeEveryCommitAsTheFileGrowsAndShrinks) {
    TempDatabase temp;
    auto writer = OpenWriter(temp.File());
    auto reader = OpenReader(temp.File());
    auto other = OpenReader(temp.File());

    std::int64_t rows = 0;
    // From a few pages to about 20 MB: the map is made again several times.
    for (int round = 0; round < 12; ++round) {
        const std::int64_t added = 25 << round / 2;
        Insert(*writer, rows, added);
        rows += added;
        if (round % 2 == 0) writer->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        for (auto* db : {reader.get(), other.get()}) {
            const Seen seen = ReadAll(*db);
            EXPECT_EQ(seen.Rows, rows) << "round " << round;
            EXPECT_EQ(seen.Wrong, 0) << "round " << round;
        }
    }
    EXPECT_TRUE(FileIsMapped(temp.File()));

    // Shrink the file well below what the readers have seen, then read and grow again.
    const std::int64_t before = FileSize(temp.File());
    {
        SqliteDatabase::Transaction tx(*writer);
        writer->Exec("DELETE FROM rows WHERE id >= 50");
        tx.Commit();
    }
    writer->Exec("VACUUM");
    writer->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_LT(FileSize(temp.File()), before / 10);
    rows = 50;
    for (auto* db : {reader.get(), other.get()}) {
        const Seen seen = ReadAll(*db);
        EXPECT_EQ(seen.Rows, rows);
        EXPECT_EQ(seen.Wrong, 0);
    }
    Insert(*writer, rows, 400);
    rows += 400;
    writer->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const Seen seen = ReadAll(*reader);
    EXPECT_EQ(seen.Rows, rows);
    EXPECT_EQ(seen.Wrong, 0);
}

// Whether another process sees a read lock on the bytes where SQLite keeps its
// shared locks (asked from a child, as POSIX locks are per process).
bool OthersSeeASharedLock(const std::filesystem::path& file) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(file.c_str(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000000 + 2;
        probe.l_len = 510;
        const bool locked = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_RDLCK;
        _exit(locked ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Closing any descriptor of a file drops every POSIX lock the process holds on
// it, SQLite's among them: opening and closing readers must not.
TEST(SqliteSharedMapTest, OpeningAndClosingReadersKeepsTheLocksOfOpenTransactions) {
    TempDatabase temp;
    auto writer = OpenWriter(temp.File());
    Insert(*writer, 0, 10);
    auto reader = OpenReader(temp.File());
    SqliteDatabase::Transaction held(*reader, SqliteDatabase::Transaction::Kind::Read);
    auto count = reader->Prepare("SELECT COUNT(*) FROM rows");
    ASSERT_TRUE(count.Step());
    ASSERT_TRUE(OthersSeeASharedLock(temp.File()));
    {
        auto other = OpenReader(temp.File());
        EXPECT_EQ(ReadAll(*other).Rows, 10);
        EXPECT_TRUE(OthersSeeASharedLock(temp.File())) << "after opening another reader";
    }
    EXPECT_TRUE(OthersSeeASharedLock(temp.File())) << "after closing it";
    count.Reset();
    held.Commit();
}

TEST(SqliteSharedMapTest, ConcurrentReadersKeepTheirSnapshotsWhileCheckpointsRewriteTheFile) {
    TempDatabase temp;
    auto writer = OpenWriter(temp.File());
    Insert(*writer, 0, 100);
    writer->Exec("PRAGMA wal_checkpoint(TRUNCATE)");

    std::atomic<bool> done{false};
    std::atomic<std::int64_t> wrong{0};
    std::atomic<std::int64_t> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            auto reader = OpenReader(temp.File());
            std::int64_t last = 0;
            while (!done.load()) {
                const Seen seen = ReadAll(*reader);
                // Rows only ever get added, a hundred at a time, so a snapshot
                // holds a multiple of a hundred and never fewer than before.
                if (seen.Wrong != 0 || seen.Rows % 100 != 0 || seen.Rows < last) ++wrong;
                last = seen.Rows;
                ++reads;
            }
        });
    }
    auto checkpointer = std::make_unique<SqliteDatabase>(temp.File());
    while (reads.load() == 0) std::this_thread::yield();
    for (std::int64_t first = 100; first < 6000; first += 100) {
        Insert(*writer, first, 100);
        checkpointer->Exec("PRAGMA wal_checkpoint(PASSIVE)");
    }
    done = true;
    for (auto& thread : readers) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(reads.load(), 0);
    auto reader = OpenReader(temp.File());
    EXPECT_EQ(ReadAll(*reader).Rows, 6000);
}

}  // namespace
