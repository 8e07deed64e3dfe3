/*
 * Reads a leaderboard out of PostgreSQL, highest sort key first, and takes the locks on a board. A
 * page from the top is read directly; a deeper one first walks the counts in board_nodes to find
 * the score at its start, which spares reading the rows before it. Positions are right only while
 * those counts agree with the statistics rows.
 */
#include "server/PgBoard.h"

#include <limits>

#include "server/BoardKey.h"

namespace server {
namespace {

constexpr const char* kReadDown =
    "SELECT s.sort_key, p.player_id, COALESCE(p.display_name, '') FROM statistics s JOIN players p ON p.id = s.player "
    "WHERE s.name = $1 AND s.sort_key <= $2 ORDER BY s.sort_key DESC LIMIT $3 OFFSET $4";

constexpr const char* kBoardChildren =
    "SELECT prefix, count FROM board_nodes WHERE name = $1 AND level = $2 AND prefix >= $3 AND prefix <= $4 "
    "ORDER BY prefix DESC";

constexpr const char* kRowsAhead = "WITH own AS (SELECT $1::BIGINT AS k) " VANTOREL_PLACE_OF_OWN;

// Rows of kReadDown, in board order from `firstPosition`.
void AddRows(std::vector<LeaderboardRow>& rows, const PgResult& r, std::int64_t firstPosition) {
    for (int i = 0; i < r.Rows(); ++i) {
        LeaderboardRow row;
        // `rows` grows with each pass and so supplies the offset: from position 20, the third row
        // gets 22.
        row.Position = static_cast<int>(firstPosition + static_cast<std::int64_t>(rows.size()));
        row.Value = board::ValueOf(r.Int(i, 0));
        row.PlayerId = r.Text(i, 1);
        row.DisplayName = r.Text(i, 2);
        rows.push_back(std::move(row));
    }
}

}  // namespace

std::vector<LeaderboardRow> PgReadBoard(PgConnection& db, const std::string& board, std::int64_t start,
                                        std::int64_t count) {
    std::vector<LeaderboardRow> rows;
    if (start == 0) {
        AddRows(
            rows,
            db.Run(kReadDown, PgParams().Text(board).Int(std::numeric_limits<std::int64_t>::max()).Int(count).Int(0)),
            0);
        return rows;
    }
    // A walk down the per-value counts to the value at `start`, then the rows from there.
    std::int64_t remaining = start;
    std::int64_t low = 0;
    std::int64_t high = board::kSiblingMask;
    for (int level = board::kLevels - 1; level >= 0; --level) {
        auto children = db.Run(kBoardChildren, PgParams().Text(board).Int(level).Int(low).Int(high));
        bool found = false;
        for (int i = 0; i < children.Rows() && !found; ++i) {
            const std::int64_t prefix = children.Int(i, 0);
            const std::int64_t n = children.Int(i, 1);
            // With counts 5 and 4 and 7 rows to skip, the first child is passed whole, leaving 2,
            // and the walk goes down into the second.
            if (remaining < n) {
                low = prefix << board::kFanoutBits;
                high = low | board::kSiblingMask;
                found = true;
                if (level == 0) {
                    // Level 0 prefixes are scores raised by 2^31, so negative ones sort below the
                    // rest: 2147483658 stands for 10, and 0 for the lowest int32.
                    const auto value = static_cast<std::int32_t>(prefix - (std::int64_t{1} << 31));
                    // `remaining` is now smaller than the count of rows with this score, so OFFSET
                    // skips only within the tie.
                    AddRows(rows,
                            db.Run(kReadDown,
                                   PgParams().Text(board).Int(board::HighestKeyOf(value)).Int(count).Int(remaining)),
                            start);
                    return rows;
                }
            } else {
                remaining -= n;
            }
        }
        // No child held the row, so `start` is at or past the end of the board and the page stays
        // empty: counts 5 and 4 with start 9 end here.
        if (!found) break;
    }
    return rows;
}

std::int64_t PgRowsAhead(PgConnection& db, const std::string& board, std::int64_t key) {
    return db.Run(kRowsAhead, PgParams().Int(key).Text(board)).Int(0, 1);
}

// Two-key advisory locks (a key space apart from the one-key migration lock):
// this class, and the board's name hashed; two boards sharing a hash only wait
// on each other.
void PgLockBoardShared(PgConnection& db, const std::string& board) {
    // Held until the transaction ends, so the caller needs one open; shared holders do not block
    // each other.
    db.Run("SELECT pg_advisory_xact_lock_shared(7243020, hashtext($1))", PgParams().Text(board));
}

// Takes the same two keys as the shared form, so it waits for those holders to finish and keeps
// new ones out.
void PgLockBoardAlone(PgConnection& db, const std::string& board) {
    db.Run("SELECT pg_advisory_xact_lock(7243020, hashtext($1))", PgParams().Text(board));
}

}  // namespace server
