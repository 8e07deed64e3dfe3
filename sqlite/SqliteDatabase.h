#pragma once
// A thin owner of one SQLite connection. Failures throw SqliteError; values only
// ever reach SQL as bound parameters (SqliteStatement).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "sqlite/StorageError.h"

struct sqlite3;

namespace server {

class SqliteStatement;

class SqliteError : public StorageError {
public:
    // code: SQLite's extended result code, 0 when none applies.
    explicit SqliteError(const std::string& message, int code = 0) : StorageError(message), mCode(code) {}
    int Code() const { return mCode; }

private:
    int mCode;
};

class SqliteDatabase {
public:
    // vfs: an SQLite VFS name, nullptr for the default.
    explicit SqliteDatabase(const std::filesystem::path& file, const char* vfs = nullptr);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Fixed SQL only (schema, pragmas, transaction control): never with outside text.
    void Exec(const char* sql);
    // Fixed SQL that returns no rows, prepared once (transaction control on the hot path).
    void Run(const char* sql);
    SqliteStatement Prepare(const char* sql);
    // A statement prepared once per connection and kept (sql must be a literal or
    // otherwise outlive the connection), reset and ready to bind.
    SqliteStatement& Cached(const char* sql);
    std::int64_t LastInsertRowId() const;
    // Rows changed by the last statement.
    int Changes() const;
    sqlite3* Handle() const { return mDb; }

    // A write transaction takes the write lock at once (BEGIN IMMEDIATE); a read one
    // sees one snapshot. Rolls back unless Commit() ran.
    class Transaction {
    public:
        enum class Kind { Read, Write };
        explicit Transaction(SqliteDatabase& db, Kind kind = Kind::Write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        SqliteDatabase& mDb;
        bool mDone = false;
    };

private:
    void ResetCached();

    sqlite3* mDb = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> mCache;
};

}  // namespace server
