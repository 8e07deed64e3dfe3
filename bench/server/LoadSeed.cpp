/*
 * Fills an empty database with numbered players and one board value each, going around the login
 * and post calls. Both seeders take the same path: the storage class is opened first so that the
 * schema exists, a second, plain connection inserts the rows in one transaction and moves the
 * counters past them, and after the commit the storage class recounts its boards. SQLite gets its
 * hashes and scores from C++, PostgreSQL computes them in its own queries, so the scores differ
 * between the two.
 */
#include "bench/server/LoadSeed.h"

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "server/BoardKey.h"
#include "server/CryptoUtil.h"
#include "server/PgConnection.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace bench {

// The number padded to eight digits: a login identifier has at least 16 bytes.
std::string SeededCustomId(const std::string& prefix, std::int64_t player) {
    // Eight digits are a minimum, not a limit: 42 becomes "00000042" and 123456789 keeps its nine.
    // The prefix has to supply the other eight bytes.
    std::string number = std::to_string(player);
    if (number.size() < 8) number.insert(0, 8 - number.size(), '0');
    return prefix + number;
}

std::string SeededPlayerId(std::int64_t player) {
    // Sixteen digits and the terminator fit in 24 bytes. Player 255 gives "00000000000000FF", the
    // same text that the inserts build in SQL.
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(player));
    return text;
}

void SeedSqlite(const std::filesystem::path& file, std::int64_t players, const std::string& prefix) {
    if (std::filesystem::exists(file)) throw std::runtime_error(file.string() + " exists");
    // The temporary is destroyed at the end of this statement, before the plain connection opens
    // the file.
    server::SqliteStorage(server::SqliteOptions{file, 1, false, false});  // the current schema, empty
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* statistic = nullptr;
    // The row number ?1 also makes the player id and the display name, so only the hash is bound
    // besides it.
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (id, player_id, custom_id_hash, display_name, created_at, last_login_at) "
                       "VALUES (?1, printf('%016X', ?1), ?2, 'Player' || ?1, 'seed', 'seed')",
                       -1, &player, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO statistics (player, name, value, achieved_seq, updated_at, sort_key) "
                       "VALUES (?1, ?2, ?3, ?1, 'seed', ?4)",
                       -1, &statistic, nullptr);
    // The fixed seed gives the same scores on each run with the same standard library.
    std::mt19937 rng(7);
    std::normal_distribution<double> score(20000, 6000);
    for (std::int64_t i = 1; i <= players; ++i) {
        const std::string hash = *server::CryptoUtil::Sha256Hex(SeededCustomId(prefix, i));
        sqlite3_bind_int64(player, 1, i);
        sqlite3_bind_text(player, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(player);
        sqlite3_reset(player);
        // Zero lies 3.3 deviations below the mean, so a few draws in ten thousand are negative and
        // become 0. The cast drops the fraction.
        const auto value = static_cast<std::int32_t>(std::max(0.0, score(rng)));
        sqlite3_bind_int64(statistic, 1, i);
        sqlite3_bind_text(statistic, 2, kSeedBoard, -1, SQLITE_STATIC);
        sqlite3_bind_int64(statistic, 3, value);
        sqlite3_bind_int64(statistic, 4, server::board::Key(value, i));
        sqlite3_step(statistic);
        sqlite3_reset(statistic);
    }
    // Both statements must be finalized before the close, which SQLite refuses while a statement
    // is left.
    sqlite3_finalize(player);
    sqlite3_finalize(statistic);
    // The counter starts at the highest achieved_seq written above, which is the last player's
    // number.
    const std::string counter =
        "INSERT INTO counters (name, value) VALUES ('achievement', " + std::to_string(players) + ")";
    sqlite3_exec(db, counter.c_str(), nullptr, nullptr, nullptr);
    // The result is kept and tested after the close, so that a failed commit does not leave the
    // handle open.
    const int committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (committed != SQLITE_OK) throw std::runtime_error("the seed did not commit");
    server::SqliteStorage(server::SqliteOptions{file, 1, false, false}).RecountBoards();
}

void SeedPostgres(const std::string& conninfo, std::int64_t players, const std::string& prefix) {
    server::PostgresStorage storage(server::PostgresOptions{conninfo, "", 1, "vantorel-load"});
    server::PgConnection db(conninfo, "", "vantorel-load");
    if (db.Run("SELECT COUNT(*) FROM players").Int(0, 0) != 0)
        throw std::runtime_error("the database holds players already; seed an empty one");
    using server::PgParams;
    db.Exec("BEGIN");
    // The custom ids of SeededCustomId: the number padded to eight digits.
    db.Run(
        "INSERT INTO players (id, player_id, custom_id_hash, display_name, created_at, last_login_at) "
        "SELECT i, lpad(upper(to_hex(i)), 16, '0'), upper(encode(sha256(convert_to($2::TEXT || "
        "CASE WHEN i < 100000000 THEN lpad(i::TEXT, 8, '0') ELSE i::TEXT END, 'UTF8')), 'hex')), "
        "'Player' || i, now(), now() FROM generate_series(1, $1::BIGINT) AS i",
        PgParams().Int(players).Text(prefix));
    // Rows inserted with their own ids do not advance the sequence. Without this the next player
    // would be given id 1 again.
    db.Run("SELECT setval(pg_get_serial_sequence('players', 'id'), $1::BIGINT)", PgParams().Int(players));
    // Normal scores by Box-Muller from a fixed seed; the order of reaching them is the player's row.
    db.Exec("SELECT setseed(0.7)");
    // The value, moved up by 2^31 to be non-negative, fills the bits above the low 31, which hold
    // 2147483647 - i. A higher value thus gives a higher key, and of two equal values the lower
    // player number wins: with 20000 each, player 1 has 2147483646 in the low bits and player 2
    // has 2147483645. Player numbers must fit in 31 bits.
    db.Run(
        "INSERT INTO statistics (player, name, value, achieved_seq, updated_at, sort_key) "
        "SELECT i, $2, v, i, now(), ((v::BIGINT + 2147483648) << 31) | (2147483647 - i) FROM ("
        "  SELECT i, GREATEST(0, floor(20000 + 6000 * sqrt(-2 * ln(1 - random())) * cos(2 * pi() * random())))::INTEGER"
        "  AS v FROM generate_series(1, $1::BIGINT) AS i) AS t",
        PgParams().Int(players).Text(kSeedBoard));
    // With false the next call returns the given number itself, so N + 1 follows the last seeded
    // place.
    db.Run("SELECT setval('achievements', $1::BIGINT + 1, false)", PgParams().Int(players));
    db.Exec("COMMIT");
    // Recounted after the commit, since other connections cannot see the rows before it.
    storage.RecountBoards();
    // VACUUM cannot run inside a transaction, so it comes last. ANALYZE gives the planner figures
    // for the new rows.
    db.Exec("VACUUM ANALYZE");
}

}  // namespace bench
