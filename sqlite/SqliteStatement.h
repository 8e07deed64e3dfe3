#pragma once
// One prepared statement with 1-based parameter binding and 0-based columns.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& BindNull(int index);
    // Named apart so that an int argument never has two equal candidates.
    SqliteStatement& BindReal(int index, double value);

    // True while a row is available; false when done.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    double Real(int column) const;

private:
    [[noreturn]] void Throw(const char* what) const;
    sqlite3* mDb;
    sqlite3_stmt* mStmt = nullptr;
};

}  // namespace server
