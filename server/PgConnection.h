#pragma once
// A thin owner of one PostgreSQL connection (libpq). Statements are prepared
// once per connection, the first time they are used, and then run by name;
// values only ever reach SQL as parameters. Failures throw PgError, whose text
// is the server's primary message and SQLSTATE, never the detail lines (they
// can quote stored values).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Storage.h"

struct pg_conn;
struct pg_result;

// A timestamptz column as the SQLite form keeps its times: ISO 8601 text in
// UTC with milliseconds ("2026-12-24T09:00:00.000Z").
#define VANTOREL_PG_TIME(column) "to_char(" column " AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')"

namespace server {

class PgError : public StorageError {
public:
    PgError(const std::string& message, std::string sqlState = {})
        : StorageError(message, IsUnavailableState(sqlState)), mSqlState(std::move(sqlState)) {}
    // A deadlock or serialisation failure: the whole transaction may be tried again.
    bool Retryable() const { return mSqlState == "40001" || mSqlState == "40P01"; }
    // The database is gone, shutting down, full of connections or too slow to
    // answer (a statement timeout): a passing state, not a fault of the call.
    static bool IsUnavailableState(const std::string& state) {
        return state.starts_with("08") || state.starts_with("57P") || state == "57014" || state == "53300";
    }

private:
    std::string mSqlState;
};

// Parameters in PostgreSQL's text form; Bytes go as binary (bytea).
class PgParams {
public:
    PgParams& Text(std::string_view text);
    PgParams& Int(std::int64_t value);
    PgParams& Bytes(std::string_view bytes);
    PgParams& Null();
    // An array literal of texts or numbers ('{...}'), for unnest and ANY.
    PgParams& TextArray(const std::vector<std::string>& items);
    PgParams& IntArray(const std::vector<std::int64_t>& items);

    int Count() const { return static_cast<int>(mValues.size()); }
    std::vector<const char*> Pointers() const;
    std::vector<int> Lengths() const;
    std::vector<int> Formats() const;

private:
    std::vector<std::string> mValues;
    std::vector<int> mFormats;
    std::vector<bool> mNull;
};

class PgResult {
public:
    explicit PgResult(pg_result* result) : mResult(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : mResult(other.mResult) { other.mResult = nullptr; }
    PgResult& operator=(PgResult&&) = delete;
    PgResult(const PgResult&) = delete;

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    // A bytea column (text form, hex) as its bytes.
    std::string Bytes(int row, int column) const;
    // Rows changed by an INSERT, UPDATE or DELETE.
    std::int64_t Changed() const;

private:
    pg_result* mResult;
};

class PgConnection {
public:
    // conninfo: a postgresql:// URL or key=value pairs; whatever it leaves out
    // comes from libpq's environment (PGHOST, PGPASSWORD, PGPASSFILE, ...).
    // schema: when not empty, the schema that holds the tables (created if absent).
    // timeout: how long one statement may take (the server cancels it) and,
    // with a margin, how long this side waits for an answer before it drops the
    // connection; zero: no limit. It also bounds the connection's opening.
    PgConnection(const std::string& conninfo, const std::string& schema,
                 const std::string& applicationName = "vantorel-server",
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Fixed SQL only (schema, transaction control): never with outside text.
    void Exec(const char* sql);
    // Runs the statement, preparing it on this connection the first time (sql
    // must be a literal or otherwise outlive the connection).
    PgResult Run(const char* sql, const PgParams& params = {});
    // False once the connection was lost.
    bool Healthy() const;
    // True when no transaction is open or failed on it.
    bool OutsideTransaction() const;
    // On a connection that LISTENs: the payloads of the notifications that have
    // arrived, waiting at most `wait` for the first. Throws PgError when the
    // connection is lost.
    std::vector<std::string> Notifications(std::chrono::milliseconds wait);

    // Inside a transaction: its statements run without a time limit (migrations,
    // bulk recounts); the limit is back when the scope and the transaction end.
    class Unbounded {
    public:
        explicit Unbounded(PgConnection& db);
        ~Unbounded();
        Unbounded(const Unbounded&) = delete;
        Unbounded& operator=(const Unbounded&) = delete;

    private:
        PgConnection& mDb;
        std::chrono::milliseconds mSaved;
    };

private:
    void Open();
    // Waits for the answer of the query just sent, at most until the deadline.
    PgResult Finish(const char* what);
    PgResult Check(pg_result* result, const char* what);
    [[noreturn]] void Lost(const std::string& why, const char* state);

    std::string mConninfo;
    std::string mSchema;
    std::string mApplicationName;
    std::chrono::milliseconds mTimeout;
    pg_conn* mConn = nullptr;
    std::unordered_map<const char*, std::string> mPrepared;  // sql -> statement name
};

// An identifier quoted for SQL ("a""b").
std::string PgQuoteIdentifier(std::string_view name);

// Holds, to the transaction's end, the lock of one display name's look-alike
// form, so a check for a look-alike name and the rename it allows are one step.
void PgLockNameSkeleton(PgConnection& db, const std::string& skeleton);

}  // namespace server
