/*
 * Backs the operator console with PostgreSQL: versions of remote values, analytics, leaderboards,
 * players and the log of operator actions. Queries borrow a connection from the storage's pool; a
 * read made of several queries runs them in one kPgSnapshot transaction, and a change writes its
 * log row in the same transaction as the change itself. Renames and board resets are also
 * announced inside the transaction, and the storage's own follow-up is called only once that
 * transaction has returned. Beside the requests, one background thread folds older analytics
 * events into the daily counts and ends when none are left.
 */
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include "contract/TextRules.h"
#include "server/BoardKey.h"
#include "server/ConsoleStore.h"
#include "server/PgBoard.h"
#include "server/PgConnection.h"
#include "server/PgPool.h"
#include "server/PostgresStorage.h"

namespace server {
namespace {

using nlohmann::json;

// ReadVersion reads these columns by position, 0 to 5, so a change of order here must be made
// there too. The left join keeps a version that has no row in console_value_versions; its author,
// comment and restored_from then arrive as null.
constexpr const char* kVersionSelect =
    "SELECT s.version, " VANTOREL_PG_TIME(
        "s.published_at") ", s.body, d.author, d.comment, d.restored_from FROM remote_value_sets s "
                          "LEFT JOIN console_value_versions d ON d.version = s.version";
// The four columns ReadPlayerRow expects, in its order. The names carry no table alias, so a query
// that joins another table with a column of the same name cannot use it.
#define VANTOREL_CONSOLE_PLAYER \
    "player_id, COALESCE(display_name, ''), " VANTOREL_PG_TIME("created_at") ", " VANTOREL_PG_TIME("last_login_at")

// The server keeps each value as {"type", "value"}; the console shows the value.
ConsoleValuesVersion ReadVersion(const PgResult& r, int row) {
    // Turns one row of kVersionSelect into a version. Values starts as an empty object, so a set
    // without usable items still shows as {} and not as null.
    ConsoleValuesVersion v;
    v.Version = r.Int(row, 0);
    v.CreatedAt = r.Text(row, 1);
    v.Values = json::object();
    // With exceptions turned off, text that does not parse gives a discarded value, which is not
    // an object, so the loop below is skipped. An item {"speed": {"type": "int", "value": 3}}
    // becomes {"speed": 3}; an item without "value" is left out.
    const auto body = json::parse(r.Text(row, 2), nullptr, false);
    if (body.is_object())
        for (const auto& [key, item] : body.items())
            if (item.is_object() && item.contains("value")) v.Values[key] = item["value"];
    // Null here means that the version has no console row; it reads as no author, no comment and 0
    // for the version it was restored from.
    v.Author = r.IsNull(row, 3) ? std::string() : r.Text(row, 3);
    v.Comment = r.IsNull(row, 4) ? std::string() : r.Text(row, 4);
    v.RestoredFrom = r.IsNull(row, 5) ? 0 : r.Int(row, 5);
    return v;
}

// `column` is where the four player columns begin: 0 when they are the whole select list, 1 when
// the row's id comes before them, as in Player().
ConsolePlayerRow ReadPlayerRow(const PgResult& r, int row, int column) {
    return {r.Text(row, column), r.Text(row, column + 1), r.Text(row, column + 2), r.Text(row, column + 3)};
}

// The highest order key of a score; a score past the int32 range is above every key.
std::int64_t HighestKeyOfScore(std::int64_t score) {
    // The check comes before the cast, which would wrap a larger score to a negative one. With 10
    // buckets of width 500,000,000, the sixth starts at 2,500,000,000; one less than that is past
    // 2,147,483,647, so the answer is the largest int64 and ScoreDistribution takes it as no rows
    // ahead. Scores below the int32 range are not handled: the caller passes 0 or more.
    if (score > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int64_t>::max();
    return board::HighestKeyOf(static_cast<std::int32_t>(score));
}

// The console's records in the tables of the storage's schema, on the storage's
// own connections, so every server process on the database shares them.
class PostgresConsoleStore : public ConsoleStore {
public:
    // The thread starts in the body, when the members are all initialised, since Fold() uses the
    // pool, the stop flag and its mutex at once.
    explicit PostgresConsoleStore(PostgresStorage& storage) : mPool(storage.Pool()), mStorage(storage) {
        mFolder = std::thread([this] { Fold(); });
    }

    // Waits for the fold to end before the members it uses are destroyed. A slice already under
    // way is finished first; a wait between retries is cut short.
    ~PostgresConsoleStore() override {
        {
            // The flag is set under the mutex so that it cannot change between the folder's check
            // of it and its going to sleep, which would lose the notification and delay the join
            // by up to five seconds.
            std::lock_guard lock(mStopMutex);
            mStop = true;
        }
        mStopped.notify_all();
        if (mFolder.joinable()) mFolder.join();
    }

    // The live set is the one with the highest version; nullopt when none has been saved. The SQL
    // text is static, so it is put together once, on the first call.
    std::optional<ConsoleValuesVersion> LiveRemoteValues() override {
        return mPool.WithConnection([&](PgConnection& db) -> std::optional<ConsoleValuesVersion> {
            static const std::string sql = std::string(kVersionSelect) + " ORDER BY s.version DESC LIMIT 1";
            auto r = db.Run(sql.c_str());
            if (r.Rows() == 0) return std::nullopt;
            return ReadVersion(r, 0);
        });
    }

    std::vector<ConsoleValuesVersion> RecentRemoteValues(int limit) override {
        return mPool.WithConnection([&](PgConnection& db) {
            static const std::string sql = std::string(kVersionSelect) + " ORDER BY s.version DESC LIMIT $1";
            auto r = db.Run(sql.c_str(), PgParams().Int(limit));
            std::vector<ConsoleValuesVersion> out;
            for (int i = 0; i < r.Rows(); ++i) out.push_back(ReadVersion(r, i));
            return out;
        });
    }

    std::optional<ConsoleValuesVersion> RemoteValues(std::int64_t version) override {
        return mPool.WithConnection([&](PgConnection& db) -> std::optional<ConsoleValuesVersion> {
            static const std::string sql = std::string(kVersionSelect) + " WHERE s.version = $1";
            auto r = db.Run(sql.c_str(), PgParams().Int(version));
            if (r.Rows() == 0) return std::nullopt;
            return ReadVersion(r, 0);
        });
    }

    // Stores the set, its author and comment, and the log row in one transaction, so no set saved
    // here lacks its details. When InsertRemoteValueSet answers no version, neither the details
    // nor a log row are written and the caller gets nullopt.
    std::optional<std::int64_t> SaveRemoteValues(const std::map<std::string, RemoteScalar>& values, std::int64_t base,
                                                 const ConsoleValuesVersion& details) override {
        return mPool.Transaction(kPgWrite, [&](PgConnection& db) -> std::optional<std::int64_t> {
            const auto version = InsertRemoteValueSet(db, values, base);
            if (!version) return std::nullopt;
            // The version number is known only after the insert, so it is put into a copy of the
            // details before SaveAction and SaveDetail describe the save.
            ConsoleValuesVersion v = details;
            v.Version = *version;
            // The upsert lets the details replace a row already held for this version number,
            // where a plain insert would fail and undo the whole save.
            db.Run(
                "INSERT INTO console_value_versions (version, author, comment, restored_from) VALUES ($1, $2, $3, $4) "
                "ON CONFLICT (version) DO UPDATE SET author = excluded.author, comment = excluded.comment, "
                "restored_from = excluded.restored_from",
                PgParams().Int(v.Version).Text(v.Author).Text(v.Comment).Int(v.RestoredFrom));
            Insert(db, v.Author, SaveAction(v), std::nullopt, SaveDetail(v));
            return version;
        });
    }

    ConsoleAnalytics Analytics(const std::string& fromDay) override {
        // One transaction for the three queries, so that the daily counts, the purchases and the
        // fold's progress belong together.
        return mPool.Transaction(kPgSnapshot, [&](PgConnection& db) {
            ConsoleAnalytics out;
            // The sum is clamped to the int64 range before the cast, because PostgreSQL raises an
            // error for a BIGINT out of range and one huge sum would fail the whole page.
            auto days = db.Run(
                "SELECT to_char(day, 'YYYY-MM-DD'), name, key, count, "
                "LEAST(GREATEST(sum, -9223372036854775808), 9223372036854775807)::BIGINT "
                "FROM console_daily WHERE day >= $1::DATE ORDER BY day, name COLLATE \"C\", key COLLATE \"C\"",
                PgParams().Text(fromDay));
            for (int i = 0; i < days.Rows(); ++i)
                out.Events.push_back(
                    {days.Text(i, 0), days.Text(i, 1), days.Text(i, 2), days.Int(i, 3), days.Int(i, 4)});
            // Days are UTC days on both sides: the lower bound is midnight UTC of fromDay, and the
            // grouping converts to UTC before it cuts to a date. Without that, the session's time
            // zone would move purchases near midnight to another day.
            auto bought = db.Run(
                "SELECT to_char((validated_at AT TIME ZONE 'UTC')::DATE, 'YYYY-MM-DD') AS d, product_id, COUNT(*) "
                "FROM purchases WHERE validated_at >= ($1::DATE::TIMESTAMP AT TIME ZONE 'UTC') "
                "GROUP BY d, product_id ORDER BY d",
                PgParams().Text(fromDay));
            for (int i = 0; i < bought.Rows(); ++i)
                out.Purchases.push_back({bought.Text(i, 0), "purchase", bought.Text(i, 1), bought.Int(i, 2), 0});
            // Taken from the highest id and the two fold marks, so no events are counted here.
            // With the marks at 45,000 and 20,000, 25,000 ids are still to be folded; the
            // difference is held at 0 or above.
            auto totals = db.Run(
                "SELECT (SELECT COALESCE(MAX(id), 0) FROM analytics), "
                "(SELECT last_id FROM console_rollup WHERE source = 'analytics_before_trigger') - "
                "(SELECT last_id FROM console_rollup WHERE source = 'analytics_folded')");
            out.EventsStored = totals.Int(0, 0);
            out.EventsNotCounted = std::max<std::int64_t>(0, totals.Int(0, 1));
            return out;
        });
    }

    // Splits the scores from 0 up to the best one into equal buckets. `buckets` must be at least
    // 1: the search for a width ends only when width * buckets passes the best score.
    std::vector<ConsoleScoreBucket> ScoreDistribution(const std::string& board, int buckets) override {
        return mPool.Transaction(kPgSnapshot, [&](PgConnection& db) {
            auto top = db.Run(
                "SELECT MAX(sort_key), COALESCE((SELECT size FROM boards WHERE name = $1), 0) FROM statistics "
                "WHERE name = $1",
                PgParams().Text(board));
            // An empty board has a null maximum and counts as best 0, as does a board whose best
            // score is negative; the width then stays 1.
            const std::int64_t best = top.IsNull(0, 0) ? 0 : std::max<std::int64_t>(0, board::ValueOf(top.Int(0, 0)));
            const std::int64_t size = top.Int(0, 1);
            // A round bucket width so the labels read well (1, 2 or 5 times a power of ten).
            std::int64_t width = 1;
            // Tries 1, 2, 5, 10, 20, 50 and so on until the buckets reach past the best score. For
            // best 730 and 10 buckets, 50 covers only 500, so 100 is taken and the last bucket is
            // 900 to 999. The test is strict because a bucket's upper end is exclusive: a best of
            // exactly 1000 needs width 200.
            for (std::int64_t power = 1; width * buckets <= best; power *= 10) {
                for (std::int64_t m : {1, 2, 5}) {
                    width = m * power;
                    if (width * buckets > best) break;
                }
            }
            // A bucket's players are the difference of the rows ahead of its two
            // ends, each from the per-value counts: no count of the board's rows.
            std::vector<std::int64_t> ahead;  // rows ahead of each bucket's lower end, then 0
            ahead.push_back(size);            // the first bucket also holds the scores below 0
            // ahead[i] is the number of rows with a score of i * width or more, found as the rows
            // above the highest key of the score just below it. With width 100, ahead[1] counts
            // the rows above every key of score 99, which are those from 100 up.
            for (int i = 1; i < buckets; ++i) {
                const std::int64_t below = HighestKeyOfScore(i * width - 1);
                ahead.push_back(below == std::numeric_limits<std::int64_t>::max() ? 0 : PgRowsAhead(db, board, below));
            }
            // The width was chosen so that no score lies past the last bucket, hence 0 rows ahead
            // of its upper end.
            ahead.push_back(0);
            std::vector<ConsoleScoreBucket> out;
            // With width 100, ahead[1] = 40 and ahead[2] = 15 give 25 players in the bucket 100 to
            // 199. The shared ends make the buckets add up to the board's size.
            for (int i = 0; i < buckets; ++i)
                out.push_back({i * width, (i + 1) * width - 1,
                               ahead[static_cast<std::size_t>(i)] - ahead[static_cast<std::size_t>(i) + 1]});
            return out;
        });
    }

    ConsoleBoardPage Leaderboard(const std::string& board, std::int64_t start, int count,
                                 const std::string& search) override {
        return mPool.Transaction(kPgSnapshot, [&](PgConnection& db) {
            ConsoleBoardPage page;
            page.Size = db.Run("SELECT COALESCE((SELECT size FROM boards WHERE name = $1), 0)", PgParams().Text(board))
                            .Int(0, 0);
            // Without a search the page is a plain window of the board, and the total is the
            // stored size, so no rows are counted.
            if (search.empty()) {
                page.Total = page.Size;
                for (const auto& row : PgReadBoard(db, board, start, count))
                    page.Rows.push_back({row.Position, row.PlayerId, row.DisplayName, row.Value});
                return page;
            }
            if (!IsUtf8Text(search)) return page;  // no stored name holds it
            // The search is escaped before the wildcards go round it, so a % or _ typed by the
            // operator is matched as itself. Players without a name never match, since ILIKE on
            // null is not true.
            const std::string pattern = "%" + EscapeLikePattern(search) + "%";
            page.Total = db.Run(
                               "SELECT COUNT(*) FROM statistics s JOIN players p ON p.id = s.player "
                               "WHERE s.name = $1 AND p.display_name ILIKE $2 ESCAPE '\\'",
                               PgParams().Text(board).Text(pattern))
                             .Int(0, 0);
            auto rows = db.Run(
                "SELECT s.sort_key, p.player_id, p.display_name, s.value FROM statistics s "
                "JOIN players p ON p.id = s.player WHERE s.name = $1 AND p.display_name ILIKE $2 ESCAPE '\\' "
                "ORDER BY s.sort_key DESC LIMIT $3 OFFSET $4",
                PgParams().Text(board).Text(pattern).Int(count).Int(start));
            // A found row shows its place on the whole board, not among the matches: the third
            // match may well stand at position 5,000. That costs one PgRowsAhead call for each row
            // of the page.
            for (int i = 0; i < rows.Rows(); ++i)
                page.Rows.push_back(
                    {PgRowsAhead(db, board, rows.Int(i, 0)), rows.Text(i, 1), rows.Text(i, 2), rows.Int(i, 3)});
            return page;
        });
    }

    // Finds a player by exact id or by the start of the name, ignoring case. The id match comes
    // first, and both kinds share the one limit.
    std::vector<ConsolePlayerRow> FindPlayers(const std::string& query, int limit) override {
        if (!IsUtf8Text(query)) return {};
        // The transaction is also needed for SET LOCAL below, which lasts until the transaction
        // ends; the pooled connection goes back with its usual planning.
        return mPool.Transaction(kPgSnapshot, [&](PgConnection& db) {
            std::vector<ConsolePlayerRow> out;
            auto byId =
                db.Run("SELECT " VANTOREL_CONSOLE_PLAYER " FROM players WHERE player_id = $1", PgParams().Text(query));
            for (int i = 0; i < byId.Rows(); ++i) out.push_back(ReadPlayerRow(byId, i, 0));
            // Planned for the pattern itself, so its fixed start is a range of the
            // names' index (a plan for any pattern would read every player).
            db.Exec("SET LOCAL plan_cache_mode = force_custom_plan");
            // The player already found by id is left out here, so nobody is listed twice when the
            // query is both their id and the start of their name.
            auto byName =
                db.Run("SELECT " VANTOREL_CONSOLE_PLAYER
                       " FROM players WHERE lower(display_name) LIKE lower($1) ESCAPE '\\' AND player_id <> $2 "
                       "ORDER BY display_name COLLATE \"C\" LIMIT $3",
                       PgParams().Text(EscapeLikePattern(query) + "%").Text(query).Int(limit));
            // The SQL limit does not know of the id match, so the list's own size is checked as
            // well: with a limit of 20 and one id match, at most 19 names are added.
            for (int i = 0; i < byName.Rows() && static_cast<int>(out.size()) < limit; ++i)
                out.push_back(ReadPlayerRow(byName, i, 0));
            return out;
        });
    }

    std::optional<ConsolePlayerDetail> Player(const std::string& playerId) override {
        if (!IsUtf8Text(playerId)) return std::nullopt;
        return mPool.Transaction(kPgSnapshot, [&](PgConnection& db) -> std::optional<ConsolePlayerDetail> {
            auto found = db.Run("SELECT id, " VANTOREL_CONSOLE_PLAYER " FROM players WHERE player_id = $1",
                                PgParams().Text(playerId));
            if (found.Rows() == 0) return std::nullopt;
            // The other tables refer to a player by this internal row number, not by the public
            // player id.
            const std::int64_t row = found.Int(0, 0);
            ConsolePlayerDetail d;
            d.Summary = ReadPlayerRow(found, 0, 1);
            auto data = db.Run(
                "SELECT key, value, " VANTOREL_PG_TIME("updated_at") " FROM user_data WHERE player = $1 ORDER BY key",
                PgParams().Int(row));
            for (int i = 0; i < data.Rows(); ++i) {
                d.UserData.emplace_back(data.Bytes(i, 0), data.Bytes(i, 1));
                // Keeps the latest time by comparing text, which holds only while the time format
                // sorts in time order. It stays empty for a player without data.
                d.UserDataUpdatedAt = std::max(d.UserDataUpdatedAt, data.Text(i, 2));
            }
            auto stats = db.Run("SELECT name, value FROM statistics WHERE player = $1 ORDER BY name COLLATE \"C\"",
                                PgParams().Int(row));
            for (int i = 0; i < stats.Rows(); ++i) d.Statistics.emplace_back(stats.Text(i, 0), stats.Int(i, 1));
            auto bought = db.Run("SELECT " VANTOREL_PG_TIME(
                                     "validated_at") ", product_id, currency, price FROM purchases WHERE player = $1 "
                                                     "ORDER BY validated_at",
                                 PgParams().Int(row));
            for (int i = 0; i < bought.Rows(); ++i)
                d.Purchases.push_back(
                    {bought.Text(i, 0), bought.Text(i, 1), bought.Text(i, 2), bought.Int(i, 3), true});
            // These are the log rows SetDisplayName writes; ordering by id lists them in the order
            // they were inserted.
            auto log = db.Run("SELECT " VANTOREL_PG_TIME(
                                  "at") ", operator, detail FROM console_log WHERE player = $1 AND action = "
                                        "'display_name' ORDER BY id",
                              PgParams().Int(row));
            for (int i = 0; i < log.Rows(); ++i)
                d.NameChanges.push_back(NameChangeOf(log.Text(i, 0), log.Text(i, 1), log.Text(i, 2)));
            return d;
        });
    }

    // Sets a player's name, or clears it when `name` is nullopt. A name with a skeleton is refused
    // when another player holds the same skeleton; without one the comparison is skipped and null
    // is stored, so later names are not compared with this one.
    Rename SetDisplayName(const std::string& playerId, const std::optional<std::string>& name,
                          const std::string& skeleton, const std::string& operatorName) override {
        if (!IsUtf8Text(playerId)) return Rename::NoPlayer;
        const bool compared = name && !skeleton.empty();
        std::int64_t renamed = 0;
        const Rename outcome = mPool.Transaction(kPgWrite, [&](PgConnection& db) {
            // Taken before the check below: two players asking for lookalike names at once would
            // otherwise both find no holder and both be renamed. It also comes before the row
            // lock, so renames take the two locks in the same order.
            if (compared) PgLockNameSkeleton(db, skeleton);
            // The player's row stays locked to the commit, so the old name logged is
            // the one replaced, whichever process renames at the same time.
            auto found = db.Run("SELECT id, COALESCE(display_name, '') FROM players WHERE player_id = $1 FOR UPDATE",
                                PgParams().Text(playerId));
            if (found.Rows() == 0) return Rename::NoPlayer;
            const std::int64_t row = found.Int(0, 0);
            // The player's own row is excluded, so a change to a lookalike of their present name,
            // such as other capitals, is allowed.
            if (compared && db.Run("SELECT 1 FROM players WHERE name_skeleton = $1 AND id <> $2 LIMIT 1",
                                   PgParams().Text(skeleton).Int(row))
                                    .Rows() > 0)
                return Rename::LooksLikeAnother;
            const json detail = {{"player_id", playerId}, {"old", found.Text(0, 1)}, {"new", name.value_or("")}};
            // Parameters are numbered in the order they are added, so an absent name or skeleton
            // must add a null to keep the row id at $3.
            PgParams set;
            if (name)
                set.Text(*name);
            else
                set.Null();
            if (compared)
                set.Text(skeleton);
            else
                set.Null();
            db.Run("UPDATE players SET display_name = $1, name_skeleton = $2 WHERE id = $3", set.Int(row));
            Insert(db, operatorName, "display_name", row, detail.dump());
            // Announced inside the transaction, together with the update and the log row. The
            // message is the word, a tab and the row number.
            mStorage.Announce(db, "name\t" + std::to_string(row));
            renamed = row;
            return Rename::Done;
        });
        // Called after the transaction has returned, so that whatever reads the name again finds
        // the committed one. Refused renames skip it.
        if (outcome == Rename::Done) mStorage.PlayerRenamed(renamed);
        return outcome;
    }

    std::int64_t ResetBoard(const std::string& board, const std::string& operatorName) override {
        const std::int64_t removed = mPool.Transaction(kPgWrite, [&](PgConnection& db) {
            // The lock comes first, before anything is deleted, so that the rows, the counts in
            // board_nodes and the size in boards go as one. Counts left behind would give wrong
            // ranks to the rows added next.
            PgLockBoardAlone(db, board);
            const std::int64_t removed =
                db.Run("WITH gone AS (DELETE FROM statistics WHERE name = $1 RETURNING 1) SELECT COUNT(*) FROM gone",
                       PgParams().Text(board))
                    .Int(0, 0);
            db.Run("DELETE FROM board_nodes WHERE name = $1", PgParams().Text(board));
            db.Run("DELETE FROM boards WHERE name = $1", PgParams().Text(board));
            // The log row is written even when the board held no rows, with "removed" as 0.
            Insert(db, operatorName, "reset_board", std::nullopt, json{{"board", board}, {"removed", removed}}.dump());
            mStorage.Announce(db, "reset\t" + board);
            return removed;
        });
        // As with a rename, the storage is told only after the commit; told earlier, it could
        // still read the rows being deleted.
        mStorage.BoardChanged(board);
        return removed;
    }

    std::vector<RefusalCount> TimedRefusals() override {
        return mPool.WithConnection([&](PgConnection& db) {
            auto r = db.Run("SELECT board, reason, count FROM timed_refusals ORDER BY board, reason");
            std::vector<RefusalCount> out;
            for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Text(i, 1), r.Int(i, 2)});
            return out;
        });
    }

    std::vector<std::string> OperatorNames() override {
        return mPool.WithConnection([&](PgConnection& db) {
            // Only operators with at least one log row appear, and in no fixed order.
            auto r = db.Run("SELECT DISTINCT operator FROM console_log");
            std::vector<std::string> out;
            for (int i = 0; i < r.Rows(); ++i) out.push_back(r.Text(i, 0));
            return out;
        });
    }

    void Record(const std::string& operatorName, const std::string& action, const std::string& detail) override {
        mPool.WithConnection([&](PgConnection& db) {
            Insert(db, operatorName, action, std::nullopt, detail);
            return true;
        });
    }

private:
    // Runs on the caller's connection, so inside a transaction the log row is kept or undone
    // together with the change it describes. now() is the time the transaction began, so a change
    // that waited for a lock is logged with its start.
    static void Insert(PgConnection& db, const std::string& operatorName, const std::string& action,
                       std::optional<std::int64_t> player, const std::string& detail) {
        PgParams params;
        params.Text(operatorName).Text(action);
        if (player)
            params.Int(*player);
        else
            params.Null();
        params.Text(detail);
        db.Run("INSERT INTO console_log (at, operator, action, player, detail) VALUES (now(), $1, $2, $3, $4)", params);
    }

    // Counts the events stored before the trigger existed, a slice a transaction.
    // The fold's mark is locked first, so of several processes folding at once
    // each slice is counted by one: the others wait, then read the moved mark.
    void Fold() {
        constexpr std::int64_t kSlice = 20000;
        while (!Stopping()) {
            bool more = false;
            try {
                // The counts and the mark move in one transaction. If it fails, neither has
                // changed, and the retry begins at the same mark without counting any event twice.
                more = mPool.Transaction(kPgWrite, [&](PgConnection& db) {
                    auto marks = db.Run(
                        "SELECT last_id, (SELECT last_id FROM console_rollup WHERE source = "
                        "'analytics_before_trigger') FROM console_rollup WHERE source = 'analytics_folded' FOR UPDATE");
                    // Without a mark there is nothing to fold, and the thread ends.
                    if (marks.Rows() == 0) return false;
                    const std::int64_t done = marks.Int(0, 0);
                    const std::int64_t until = marks.Int(0, 1);
                    if (done >= until) return false;
                    // From 0 to 45,000 the slices end at 20,000, 40,000 and 45,000; the last one
                    // answers false, which ends the loop. Short slices hold the mark's lock
                    // briefly and let a stop take effect between them.
                    const std::int64_t upTo = std::min(until, done + kSlice);
                    db.Run("SELECT console_daily_fold($1, $2)", PgParams().Int(done).Int(upTo));
                    db.Run("UPDATE console_rollup SET last_id = $1 WHERE source = 'analytics_folded'",
                           PgParams().Int(upTo));
                    return upTo < until;
                });
            } catch (const std::exception&) {
                // The database is away or busy: try again in a while.
                std::unique_lock lock(mStopMutex);
                // The wait ends early on a stop; `continue` then goes back to the loop's test,
                // which sees the flag.
                mStopped.wait_for(lock, std::chrono::seconds(5), [&] { return mStop; });
                continue;
            }
            if (!more) break;
        }
    }

    bool Stopping() {
        std::lock_guard lock(mStopMutex);
        return mStop;
    }

    // References only: the storage must outlive this store, whose thread may use the pool until
    // the destructor has joined it.
    PgPool& mPool;
    PostgresStorage& mStorage;
    std::mutex mStopMutex;
    std::condition_variable mStopped;
    bool mStop = false;
    std::thread mFolder;
};

}  // namespace

// The caller must destroy the returned store before `storage`. Opening it also starts the
// background fold.
std::unique_ptr<ConsoleStore> OpenConsolePostgresStore(PostgresStorage& storage) {
    return std::make_unique<PostgresConsoleStore>(storage);
}

}  // namespace server
