#pragma once
// Seeded players for the server benchmarks: player i (1..N) logs in with the
// custom identifier "<prefix>i", has the player id of i in 16 hex digits, the
// display name "Player<i>" and one value on the board "Top scores" drawn
// around 20000 +- 6000 (many ties near the middle). A plain board: the game's
// timed boards take checked records only, so the servers under load are given
// it in their settings file ("statistics").
// Written straight into the database in one transaction: a million logins
// and posts one by one would take many minutes.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

inline constexpr const char* kSeedBoard = "Top scores";

std::string SeededCustomId(const std::string& prefix, std::int64_t player);
std::string SeededPlayerId(std::int64_t player);

// A new SQLite file (it must not exist) with the server's schema.
void SeedSqlite(const std::filesystem::path& file, std::int64_t players, const std::string& prefix);
// An empty PostgreSQL database (migrated first); throws when it holds players.
void SeedPostgres(const std::string& conninfo, std::int64_t players, const std::string& prefix);

}  // namespace bench
