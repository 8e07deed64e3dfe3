/*
 * Opens one connection, keeps its prepared statements and runs transactions on it. Run uses the
 * same cache as Cached, so BEGIN and COMMIT are prepared once per connection, and a transaction
 * resets the cached statements before it ends.
 */
#include "sqlite/SqliteDatabase.h"

#include <sqlite3.h>

#include "sqlite/SqliteStatement.h"

namespace server {

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, const char* vfs) {
    const int rc = sqlite3_open_v2(file.string().c_str(), &mDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that must be closed here, as the destructor won't
        // run after the throw. Message and code are read from it first.
        std::string message = mDb ? sqlite3_errmsg(mDb) : sqlite3_errstr(rc);
        const int code = mDb ? sqlite3_extended_errcode(mDb) : rc;
        sqlite3_close(mDb);
        mDb = nullptr;
        throw SqliteError("cannot open " + file.string() + ": " + message, code);
    }
    sqlite3_extended_result_codes(mDb, 1);
    // Another process on the same file (a second game window) waits instead of failing.
    sqlite3_busy_timeout(mDb, 5000);
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close refuses while prepared statements remain, so the cached ones go first.
    mCache.clear();
    sqlite3_close(mDb);
}

SqliteStatement& SqliteDatabase::Cached(const char* sql) {
    // The key is the pointer, not the text. Callers passing the same pointer share one statement,
    // so a second call resets rows the first is still reading.
    auto it = mCache.find(sql);
    if (it == mCache.end()) it = mCache.emplace(sql, std::make_unique<SqliteStatement>(mDb, sql)).first;
    it->second->Reset();
    return *it->second;
}

// A statement left on a row would keep its snapshot past the transaction.
void SqliteDatabase::ResetCached() {
    for (auto& [sql, statement] : mCache) statement->Reset();
}

void SqliteDatabase::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errmsg(mDb);
        sqlite3_free(error);
        throw SqliteError(message, sqlite3_extended_errcode(mDb));
    }
}

std::int64_t SqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(mDb); }

int SqliteDatabase::Changes() const { return sqlite3_changes(mDb); }

SqliteStatement SqliteDatabase::Prepare(const char* sql) { return SqliteStatement(mDb, sql); }

void SqliteDatabase::Run(const char* sql) { Cached(sql).Run(); }

SqliteDatabase::Transaction::Transaction(SqliteDatabase& db, Kind kind) : mDb(db) {
    mDb.Run(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteDatabase::Transaction::~Transaction() {
    if (mDone) return;
    mDb.ResetCached();
    // The result is ignored because a destructor must not throw.
    sqlite3_exec(mDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteDatabase::Transaction::Commit() {
    mDb.ResetCached();
    mDb.Run("COMMIT");
    // Set last: if COMMIT throws, the destructor still rolls back.
    mDone = true;
}

}  // namespace server
