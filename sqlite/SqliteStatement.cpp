/*
 * Owns one SQLite prepared statement from compilation to finalizing and turns failed prepares,
 * binds and steps into SqliteError. Callers bind parameters, step to a row and read its columns,
 * then call Reset before binding values for another run. The connection is only borrowed and must
 * outlive the statement, because error texts are read from it.
 */
#include "sqlite/SqliteStatement.h"

#include <sqlite3.h>

#include "sqlite/SqliteDatabase.h"

namespace server {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : mDb(db) {
    if (sqlite3_prepare_v2(mDb, sql, -1, &mStmt, nullptr) != SQLITE_OK) Throw("prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(mStmt); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : mDb(other.mDb), mStmt(other.mStmt) {
    // Leaves the source nothing to finalize; sqlite3_finalize does nothing on null.
    other.mStmt = nullptr;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go once this
    // returns.
    if (sqlite3_bind_text64(mStmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        Throw("bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(mStmt, index, value) != SQLITE_OK) Throw("bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
    if (sqlite3_bind_null(mStmt, index) != SQLITE_OK) Throw("bind");
    return *this;
}

SqliteStatement& SqliteStatement::BindReal(int index, double value) {
    if (sqlite3_bind_double(mStmt, index, value) != SQLITE_OK) Throw("bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw("step");
}

void SqliteStatement::Run() {
    while (Step()) {}
}

void SqliteStatement::Reset() {
    // The result is ignored because it only repeats the last step's error. Resetting keeps the
    // bindings, hence the separate clear.
    sqlite3_reset(mStmt);
    sqlite3_clear_bindings(mStmt);
}

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(mStmt, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(mStmt, column); }

double SqliteStatement::Real(int column) const { return sqlite3_column_double(mStmt, column); }

std::string SqliteStatement::Text(int column) const {
    // Fetched before the size, so that the byte count is that of the UTF-8 text. A NULL column
    // gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    const int size = sqlite3_column_bytes(mStmt, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void SqliteStatement::Throw(const char* what) const {
    throw SqliteError(std::string("SQLite ") + what + ": " + sqlite3_errmsg(mDb), sqlite3_extended_errcode(mDb));
}

}  // namespace server
