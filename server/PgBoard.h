#pragma once
// Board reads on one PostgreSQL connection, shared by the storage and the
// console: a rank comes from the per-value counts (board_nodes), a walk of a few
// indexed rows per level, never from counting the board's rows.

#include <cstdint>
#include <string>
#include <vector>

#include "server/PgConnection.h"
#include "server/Storage.h"

// The rows ahead of a key, the board's size: `$2` is the board, `own.k` the key.
#define VANTOREL_PLACE_OF_OWN                                                               \
    "SELECT own.k, "                                                                        \
    "(SELECT COALESCE(SUM(n.count), 0) FROM generate_series(0, 7) AS l JOIN board_nodes n " \
    "   ON n.name = $2 AND n.level = l AND n.prefix > ((own.k >> 31) >> (4 * l)) "          \
    "   AND n.prefix <= (((own.k >> 31) >> (4 * l)) | 15)) + "                              \
    "(SELECT COUNT(*) FROM statistics s WHERE s.name = $2 AND s.sort_key > own.k "          \
    "   AND s.sort_key <= (((own.k >> 31) << 31) | 2147483647)) AS pos, "                   \
    "COALESCE((SELECT size FROM boards WHERE name = $2), 0) AS size FROM own"

namespace server {

// Up to `count` rows from position `start`, best first. Past the first row it
// takes several statements: the caller holds one snapshot then.
std::vector<LeaderboardRow> PgReadBoard(PgConnection& db, const std::string& board, std::int64_t start,
                                        std::int64_t count);

// How many of the board's rows have a higher order key than `key`.
std::int64_t PgRowsAhead(PgConnection& db, const std::string& board, std::int64_t key);

// The board's lock, to the transaction's end, in every process on the database:
// shared by each write of a score on it, from before the write reads the
// player's values; alone for a season reset, which so never lands between a
// write's read and its counts.
void PgLockBoardShared(PgConnection& db, const std::string& board);
void PgLockBoardAlone(PgConnection& db, const std::string& board);

}  // namespace server
