/*
 * Stores the console's own records in SQLite tables beside the game's and reads the game's tables
 * for its pages. One connection, guarded by one mutex, serves the console's calls and a background
 * thread. A change to remote values, a name or a board commits together with its console_log row,
 * and after a rename or reset the backend is told once the commit is done. Event figures reach
 * console_daily by two ways that must not overlap: a trigger adds each new event, and the
 * background fold adds those stored before the trigger. Analytics reads the sums of both.
 */
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "contract/TextRules.h"
#include "server/BoardKey.h"
#include "server/ConsoleStore.h"
#include "server/SqliteStorage.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

namespace server {
namespace {

using nlohmann::json;

// Run at each open, hence IF NOT EXISTS throughout. console_log.player holds the numeric
// players.id, not the public player_id, and is null for actions about no player; the partial index
// leaves those rows out. console_rollup keeps named high-water ids that the daily fold resumes
// from.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS console_value_versions (
    version INTEGER PRIMARY KEY,
    author TEXT NOT NULL,
    comment TEXT NOT NULL,
    restored_from INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS console_log (
    id INTEGER PRIMARY KEY,
    at TEXT NOT NULL,
    operator TEXT NOT NULL,
    action TEXT NOT NULL,
    player INTEGER,
    detail TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS console_log_player ON console_log (player, id) WHERE player IS NOT NULL;
CREATE TABLE IF NOT EXISTS console_daily (
    day TEXT NOT NULL,
    name TEXT NOT NULL,
    key TEXT NOT NULL,
    count INTEGER NOT NULL,
    sum INTEGER NOT NULL,
    PRIMARY KEY (day, name, key)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS console_rollup (
    source TEXT PRIMARY KEY,
    last_id INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

// One day's figure per event name and key, from rows r(received_at, kind, name,
// v) where v is the event's parameter value; the trigger and the fold of older
// events share the expressions. Only known texts split a figure (game modes,
// screens, product ids), any other counts as "(other)", so what players send
// cannot grow the table without bound.
#define VANTOREL_DAILY_KEYS                                                                                 \
    "substr(r.received_at, 1, 10), CASE r.kind WHEN 'screen' THEN 'screen' ELSE r.name END, "               \
    "CASE WHEN r.kind = 'screen' THEN "                                                                     \
    "  CASE WHEN r.name IN ('Practice', '3 Minutes', '10 Minutes', 'Store', 'Preferences', 'Leaderboard', " \
    "  'FreeWheel2') THEN r.name ELSE '(other)' END "                                                       \
    "WHEN r.name = 'hand_played' THEN "                                                                     \
    "  CASE WHEN r.v IN ('Practice', '3 Minutes', '10 Minutes') THEN r.v ELSE '(other)' END "               \
    "WHEN r.name = 'buy_clicked' THEN "                                                                     \
    "  CASE WHEN typeof(r.v) = 'text' AND length(r.v) BETWEEN 1 AND 40 AND r.v GLOB '[a-z0-9]*' "           \
    "  AND NOT r.v GLOB '*[^a-z0-9._]*' THEN r.v ELSE '(other)' END "                                       \
    "ELSE '' END"
// Only these two events carry an amount to add up. The type check makes a missing or text value
// add 0 while the event itself still counts, and round comes before the cast because CAST alone
// cuts off the fraction: 2.7 adds 3, not 2.
#define VANTOREL_DAILY_SUM                                                                           \
    "CASE WHEN r.name IN ('free_refill', 'free_wheel_spin') AND typeof(r.v) IN ('integer', 'real') " \
    "THEN CAST(round(r.v) AS INTEGER) ELSE 0 END"
// The conflict target has to match the primary key of console_daily. Adding instead of replacing
// lets the trigger and the fold meet on one row in either order: 3 from the trigger and 40 from a
// slice give 43. The "WHERE true" ahead of it in both statements is needed, as SQLite would
// otherwise read ON as a join condition.
#define VANTOREL_DAILY_UPSERT \
    " ON CONFLICT (day, name, key) DO UPDATE SET count = count + excluded.count, sum = sum + excluded.sum"

// Each new event, in the transaction that stores it.
constexpr const char* kDailyTrigger =
    "CREATE TRIGGER console_daily_add AFTER INSERT ON analytics WHEN NEW.kind IN ('event', 'screen') BEGIN "
    "INSERT INTO console_daily (day, name, key, count, sum) SELECT " VANTOREL_DAILY_KEYS ", 1, " VANTOREL_DAILY_SUM
    " FROM (SELECT NEW.received_at AS received_at, NEW.kind AS kind, NEW.name AS name, "
    "json_extract(NEW.detail, '$.value') AS v) AS r WHERE true" VANTOREL_DAILY_UPSERT "; END";

// The events of ids (?1, ?2], stored before the trigger existed.
constexpr const char* kDailyFold =
    "INSERT INTO console_daily (day, name, key, count, sum) SELECT " VANTOREL_DAILY_KEYS
    ", count(*), sum(" VANTOREL_DAILY_SUM
    ") FROM (SELECT received_at, kind, name, "
    "json_extract(detail, '$.value') AS v FROM analytics WHERE id > ?1 AND id <= ?2 AND kind IN ('event', 'screen')) "
    "AS r WHERE true GROUP BY 1, 2, 3" VANTOREL_DAILY_UPSERT;

// The LEFT JOIN keeps value sets that have no console row; their last three columns are null.
// ReadVersion reads the columns by position, so the order here and there must change together.
// Callers append their own WHERE or ORDER BY.
constexpr const char* kVersionSelect =
    "SELECT s.version, s.published_at, s.body, d.author, d.comment, d.restored_from FROM remote_value_sets s "
    "LEFT JOIN console_value_versions d ON d.version = s.version";

// An SQL expression to splice into a statement's text, since a bound parameter would be stored as
// these very characters. It gives UTC in a fixed width, so text order is time order and the first
// ten characters are the day.
constexpr const char* kNow = "strftime('%Y-%m-%dT%H:%M:%fZ','now')";

// The private helpers take no lock: they run under the caller's lock, or in the constructor before
// the thread exists. The mutex is not recursive, so one public method must not call another.
class SqliteConsoleStore : public ConsoleStore {
public:
    // The schema has to exist before StartDailyFigures, which writes console_rollup and creates a
    // trigger that writes console_daily.
    SqliteConsoleStore(const std::filesystem::path& file, Storage* backend) : mDb(file), mBackend(backend) {
        // Other connections write to the same file. A statement that meets their lock retries for
        // up to 5000 ms before it fails as busy; set first, so that the schema statements wait
        // too.
        sqlite3_busy_timeout(mDb.Handle(), 5000);
        // With write-ahead logging, readers go on while another connection writes.
        mDb.Exec("PRAGMA journal_mode=WAL");
        mDb.Exec(kSchema);
        StartDailyFigures();
    }

    // The thread uses mDb and mMutex, so it must end before the members are destroyed. mStop is
    // looked at between slices, so the join may wait for the slice in progress. Without an
    // analytics table no thread was started and there is nothing to join.
    ~SqliteConsoleStore() override {
        mStop = true;
        if (mFolder.joinable()) mFolder.join();
    }

    // The highest version is the live one; there is no separate marker for it. Empty until a first
    // set is stored.
    std::optional<ConsoleValuesVersion> LiveRemoteValues() override {
        std::lock_guard lock(mMutex);
        auto st = mDb.Prepare((std::string(kVersionSelect) + " ORDER BY s.version DESC LIMIT 1").c_str());
        if (!st.Step()) return std::nullopt;
        return ReadVersion(st);
    }

    std::vector<ConsoleValuesVersion> RecentRemoteValues(int limit) override {
        std::lock_guard lock(mMutex);
        auto st = mDb.Prepare((std::string(kVersionSelect) + " ORDER BY s.version DESC LIMIT ?").c_str());
        st.Bind(1, static_cast<std::int64_t>(limit));
        std::vector<ConsoleValuesVersion> out;
        while (st.Step()) out.push_back(ReadVersion(st));
        return out;
    }

    std::optional<ConsoleValuesVersion> RemoteValues(std::int64_t version) override {
        std::lock_guard lock(mMutex);
        auto st = mDb.Prepare((std::string(kVersionSelect) + " WHERE s.version = ?").c_str());
        st.Bind(1, version);
        if (!st.Step()) return std::nullopt;
        return ReadVersion(st);
    }

    // The Version in details is ignored and replaced by the one InsertRemoteValueSet returns. If
    // it returns none, the method leaves before the commit, with no details and no log row
    // written.
    std::optional<std::int64_t> SaveRemoteValues(const std::map<std::string, RemoteScalar>& values, std::int64_t base,
                                                 const ConsoleValuesVersion& details) override {
        std::lock_guard lock(mMutex);
        SqliteDatabase::Transaction tx(mDb);
        const auto version = InsertRemoteValueSet(mDb, values, base);
        if (!version) return std::nullopt;
        ConsoleValuesVersion v = details;
        v.Version = *version;
        // OR REPLACE lets a row already present under this version number give way instead of
        // failing the whole save on the primary key.
        auto st = mDb.Prepare(
            "INSERT OR REPLACE INTO console_value_versions (version, author, comment, restored_from) "
            "VALUES (?, ?, ?, ?)");
        st.Bind(1, v.Version).Bind(2, v.Author).Bind(3, v.Comment).Bind(4, v.RestoredFrom);
        st.Run();
        Insert(v.Author, SaveAction(v), std::nullopt, SaveDetail(v));
        tx.Commit();
        return version;
    }

    ConsoleAnalytics Analytics(const std::string& fromDay) override {
        std::lock_guard lock(mMutex);
        ConsoleAnalytics out;
        // Days compare as text, which is correct for the year-month-day form. The purchases query
        // below compares a full timestamp with a bare day: "2024-05-01T08:00" sorts after
        // "2024-05-01", so the first day is included whole.
        auto st = mDb.Prepare("SELECT day, name, key, count, sum FROM console_daily WHERE day >= ? ORDER BY day");
        st.Bind(1, fromDay);
        while (st.Step()) out.Events.push_back({st.Text(0), st.Text(1), st.Text(2), st.Int(3), st.Int(4)});
        // Purchases are grouped live from their own table, not from console_daily. They carry no
        // sum, hence the 0 in the last field.
        auto pu = mDb.Prepare(
            "SELECT substr(validated_at, 1, 10) AS day, product_id, count(*) FROM purchases "
            "WHERE validated_at >= ? GROUP BY day, product_id ORDER BY day");
        pu.Bind(1, fromDay);
        while (pu.Step()) out.Purchases.push_back({pu.Text(0), "purchase", pu.Text(1), pu.Int(2), 0});
        if (HasEventsTable()) {
            auto top = mDb.Prepare("SELECT coalesce(max(id), 0) FROM analytics");
            top.Step();
            // The highest id serves as the number stored, which spares counting the rows; gaps in
            // the ids are included.
            out.EventsStored = top.Int(0);
            // What the fold still has ahead of it, as a distance in ids: a trigger started after
            // id 250000 and a fold that has reached 100000 leave 150000.
            out.EventsNotCounted = std::max<std::int64_t>(0, mBackfillUntil - Mark("analytics_folded"));
        }
        return out;
    }

    std::vector<ConsoleScoreBucket> ScoreDistribution(const std::string& board, int buckets) override {
        std::lock_guard lock(mMutex);
        auto top = mDb.Prepare("SELECT max(sort_key) FROM statistics WHERE name = ?");
        top.Bind(1, board);
        top.Step();
        // max over an empty board yields one row holding null, which becomes 0, as does a negative
        // best. The width then stays 1.
        const std::int64_t best = top.IsNull(0) ? 0 : std::max<std::int64_t>(0, board::ValueOf(top.Int(0)));
        // A round bucket width so the labels read well (1, 2 or 5 times a power of ten).
        std::int64_t width = 1;
        // Tries 1, 2, 5, 10, 20, 50 and so on until the buckets reach past the best score. With 10
        // buckets and a best of 730, 50 covers only 500, 100 covers 1000, so the width is 100. The
        // break leaves just the inner loop; the outer condition then fails as well. buckets must
        // be at least 1, or the product never grows past best.
        for (std::int64_t power = 1; width * buckets <= best; power *= 10) {
            for (std::int64_t m : {1, 2, 5}) {
                width = m * power;
                if (width * buckets > best) break;
            }
        }
        // Each bucket is a range of the board's order keys: an index-only count.
        auto count = mDb.Prepare("SELECT count(*) FROM statistics WHERE name = ? AND sort_key > ? AND sort_key <= ?");
        std::vector<ConsoleScoreBucket> out;
        // A bucket's edge past the largest score is the board's end, never a
        // wrapped 32-bit value (bests of 2,000,000,000 and more make such edges).
        const auto keyAbove = [](std::int64_t value) {
            // The check comes before the cast, so only values that fit 32 bits are narrowed.
            return value >= std::numeric_limits<std::int32_t>::max()
                       ? std::numeric_limits<std::int64_t>::max()
                       : board::HighestKeyOf(static_cast<std::int32_t>(value));
        };
        for (int i = 0; i < buckets; ++i) {
            const std::int64_t from = i * width, to = (i + 1) * width - 1;
            // The lower bound is exclusive and equals the previous bucket's inclusive upper bound,
            // so no row is counted twice: with width 100, bucket 0 ends at keyAbove(99) and bucket
            // 1 starts above it. The first bucket is open downwards, which takes in negative
            // scores, and the last is open upwards.
            const std::int64_t low = i == 0 ? std::numeric_limits<std::int64_t>::min() : keyAbove(from - 1);
            const std::int64_t high = i == buckets - 1 ? std::numeric_limits<std::int64_t>::max() : keyAbove(to);
            // The statement is reused for each bucket, and SQLite accepts new bindings only after
            // a reset.
            count.Reset();
            count.Bind(1, board).Bind(2, low).Bind(3, high);
            count.Step();
            out.push_back({from, to, count.Int(0)});
        }
        return out;
    }

    ConsoleBoardPage Leaderboard(const std::string& board, std::int64_t start, int count,
                                 const std::string& search) override {
        std::lock_guard lock(mMutex);
        // One read snapshot for the size, the total, the rows and the ranks, so a score posted
        // meanwhile through another connection cannot make them disagree. Nothing is written, so
        // no commit is needed.
        SqliteDatabase::Transaction tx(mDb, SqliteDatabase::Transaction::Kind::Read);
        ConsoleBoardPage page;
        // The aggregate returns a row even for an unknown board, which then has size 0.
        auto size = mDb.Prepare("SELECT coalesce(max(size), 0) FROM boards WHERE name = ?");
        size.Bind(1, board);
        size.Step();
        page.Size = size.Int(0);
        if (search.empty()) {
            page.Total = page.Size;
            auto st = mDb.Prepare(
                "SELECT p.player_id, coalesce(p.display_name, ''), s.value FROM statistics s "
                "JOIN players p ON p.id = s.player WHERE s.name = ? "
                "ORDER BY s.sort_key DESC LIMIT ? OFFSET ?");
            st.Bind(1, board).Bind(2, static_cast<std::int64_t>(count)).Bind(3, start);
            // Positions count from 0 and continue from the offset: a page starting at 50 numbers
            // its rows 50, 51 and on.
            std::int64_t position = start;
            while (st.Step()) page.Rows.push_back({position++, st.Text(0), st.Text(1), st.Int(2)});
            return page;
        }
        // Matches the text anywhere in the name. The escaping goes with the ESCAPE clause in both
        // queries, so that a typed % or _ is not a wildcard. Players without a name never match,
        // because LIKE on null is not true.
        const std::string pattern = "%" + EscapeLikePattern(search) + "%";
        auto total = mDb.Prepare(
            "SELECT count(*) FROM statistics s JOIN players p ON p.id = s.player "
            "WHERE s.name = ? AND p.display_name LIKE ? ESCAPE '\\'");
        total.Bind(1, board).Bind(2, pattern);
        total.Step();
        page.Total = total.Int(0);
        auto st = mDb.Prepare(
            "SELECT p.player_id, p.display_name, s.value, s.sort_key FROM statistics s "
            "JOIN players p ON p.id = s.player WHERE s.name = ? AND p.display_name LIKE ? ESCAPE '\\' "
            "ORDER BY s.sort_key DESC LIMIT ? OFFSET ?");
        st.Bind(1, board).Bind(2, pattern).Bind(3, static_cast<std::int64_t>(count)).Bind(4, start);
        // A match shows its place on the whole board, not among the matches: the number of rows
        // with a higher key, so 0 for the leader, as in the list without a search. It is counted
        // anew for each row of the page.
        auto rank = mDb.Prepare("SELECT count(*) FROM statistics WHERE name = ? AND sort_key > ?");
        while (st.Step()) {
            rank.Reset();
            rank.Bind(1, board).Bind(2, st.Int(3));
            rank.Step();
            page.Rows.push_back({rank.Int(0), st.Text(0), st.Text(1), st.Int(2)});
        }
        return page;
    }

    std::vector<ConsolePlayerRow> FindPlayers(const std::string& query, int limit) override {
        std::lock_guard lock(mMutex);
        std::vector<ConsolePlayerRow> out;
        // An exact player id comes first, ahead of names that begin with the text.
        auto byId = mDb.Prepare(
            "SELECT player_id, coalesce(display_name, ''), created_at, last_login_at FROM players "
            "WHERE player_id = ?");
        byId.Bind(1, query);
        while (byId.Step()) out.push_back({byId.Text(0), byId.Text(1), byId.Text(2), byId.Text(3)});
        // The id condition keeps a player already found by id from appearing twice. An empty query
        // turns into the pattern "%" and lists named players up to the limit.
        auto byName = mDb.Prepare(
            "SELECT player_id, display_name, created_at, last_login_at FROM players "
            "WHERE display_name LIKE ? ESCAPE '\\' AND player_id <> ? ORDER BY display_name LIMIT ?");
        byName.Bind(1, EscapeLikePattern(query) + "%").Bind(2, query).Bind(3, static_cast<std::int64_t>(limit));
        // The row found by id uses up part of the limit: with a limit of 20 and an id match, 19
        // names follow.
        while (byName.Step() && static_cast<int>(out.size()) < limit)
            out.push_back({byName.Text(0), byName.Text(1), byName.Text(2), byName.Text(3)});
        return out;
    }

    std::optional<ConsolePlayerDetail> Player(const std::string& playerId) override {
        std::lock_guard lock(mMutex);
        // Keeps the player's data, statistics, purchases and name changes to one moment, though
        // they come from separate queries.
        SqliteDatabase::Transaction tx(mDb, SqliteDatabase::Transaction::Kind::Read);
        auto st = mDb.Prepare(
            "SELECT id, player_id, coalesce(display_name, ''), created_at, last_login_at FROM players "
            "WHERE player_id = ?");
        st.Bind(1, playerId);
        if (!st.Step()) return std::nullopt;
        // The other tables refer to a player by this numeric id; the public player_id serves only
        // for the lookup.
        const std::int64_t row = st.Int(0);
        ConsolePlayerDetail d;
        d.Summary = {st.Text(1), st.Text(2), st.Text(3), st.Text(4)};
        auto data = mDb.Prepare("SELECT key, value, updated_at FROM user_data WHERE player = ? ORDER BY key");
        data.Bind(1, row);
        while (data.Step()) {
            d.UserData.emplace_back(data.Text(0), data.Text(1));
            // The latest change over all keys, found by comparing the timestamps as text.
            d.UserDataUpdatedAt = std::max(d.UserDataUpdatedAt, data.Text(2));
        }
        auto stats = mDb.Prepare("SELECT name, value FROM statistics WHERE player = ? ORDER BY name");
        stats.Bind(1, row);
        while (stats.Step()) d.Statistics.emplace_back(stats.Text(0), stats.Int(1));
        auto pur = mDb.Prepare(
            "SELECT validated_at, product_id, currency, price FROM purchases WHERE player = ? ORDER BY validated_at");
        pur.Bind(1, row);
        while (pur.Step()) d.Purchases.push_back({pur.Text(0), pur.Text(1), pur.Text(2), pur.Int(3), true});
        // Reads back the rows SetDisplayName writes, oldest first; NameChangeOf takes the old and
        // new name from the detail's JSON.
        auto log = mDb.Prepare(
            "SELECT at, operator, detail FROM console_log WHERE player = ? AND action = 'display_name' ORDER BY id");
        log.Bind(1, row);
        while (log.Step()) d.NameChanges.push_back(NameChangeOf(log.Text(0), log.Text(1), log.Text(2)));
        return d;
    }

    // No name clears both the name and its skeleton. The two refusals return before anything is
    // written, so they leave no log row.
    Rename SetDisplayName(const std::string& playerId, const std::optional<std::string>& name,
                          const std::string& skeleton, const std::string& operatorName) override {
        std::lock_guard lock(mMutex);
        SqliteDatabase::Transaction tx(mDb);
        auto st = mDb.Prepare("SELECT id, coalesce(display_name, '') FROM players WHERE player_id = ?");
        st.Bind(1, playerId);
        if (!st.Step()) return Rename::NoPlayer;
        const std::int64_t row = st.Int(0);
        if (name && !skeleton.empty()) {
            // Looked up under the write lock, so no other connection can store a look-alike
            // between this check and the update. The player's own row is excluded, or a small
            // change to one's own name would be refused.
            auto alike = mDb.Prepare("SELECT 1 FROM players WHERE name_skeleton = ? AND id <> ? LIMIT 1");
            alike.Bind(1, skeleton).Bind(2, row);
            if (alike.Step()) return Rename::LooksLikeAnother;
        }
        // Takes the old name from the row read before the update. The public id goes in too, as
        // the log's player column holds the numeric one. A cleared name is recorded as an empty
        // text.
        const json detail = {{"player_id", playerId}, {"old", st.Text(1)}, {"new", name.value_or("")}};
        auto up = mDb.Prepare("UPDATE players SET display_name = ?, name_skeleton = ? WHERE id = ?");
        if (name)
            up.Bind(1, *name);
        else
            up.BindNull(1);
        if (name && !skeleton.empty())
            up.Bind(2, skeleton);
        else
            up.BindNull(2);
        up.Bind(3, row);
        up.Run();
        Insert(operatorName, "display_name", row, detail.dump());
        tx.Commit();
        // Told only after the commit, so a backend that reads the player again finds the new name.
        // mMutex is still held here, so this call must not lead back into the store.
        if (mBackend) mBackend->PlayerRenamed(row);
        return Rename::Done;
    }

    std::int64_t ResetBoard(const std::string& board, const std::string& operatorName) override {
        std::lock_guard lock(mMutex);
        // The write lock from the start: no post comes between the count and the removal.
        SqliteDatabase::Transaction tx(mDb);
        auto gone = mDb.Prepare("DELETE FROM statistics WHERE name = ?");
        gone.Bind(1, board);
        gone.Run();
        // Must be read before the next deletes run, as SQLite reports the rows of the latest one.
        // This is the number of scores removed, which is logged and returned.
        const std::int64_t removed = mDb.Changes();
        // Whole statements, because SQLite cannot bind a table name. These tables must be emptied
        // along with the scores: Leaderboard takes its size from boards and would otherwise go on
        // showing the old one.
        for (const char* table : {"DELETE FROM board_nodes WHERE name = ?", "DELETE FROM boards WHERE name = ?"}) {
            auto st = mDb.Prepare(table);
            st.Bind(1, board);
            st.Run();
        }
        Insert(operatorName, "reset_board", std::nullopt, json{{"board", board}, {"removed", removed}}.dump());
        tx.Commit();
        // After the commit, for the same reason as in SetDisplayName.
        if (mBackend) mBackend->BoardChanged(board);
        return removed;
    }

    std::vector<RefusalCount> TimedRefusals() override {
        std::lock_guard lock(mMutex);
        auto st = mDb.Prepare("SELECT board, reason, count FROM timed_refusals ORDER BY board, reason");
        std::vector<RefusalCount> out;
        while (st.Step()) out.push_back({st.Text(0), st.Text(1), st.Int(2)});
        return out;
    }

    std::vector<std::string> OperatorNames() override {
        std::lock_guard lock(mMutex);
        // Names come from the log alone: whoever saved values, renamed a player, reset a board or
        // was passed to Record.
        auto st = mDb.Prepare("SELECT DISTINCT operator FROM console_log");
        std::vector<std::string> out;
        while (st.Step()) out.push_back(st.Text(0));
        return out;
    }

    void Record(const std::string& operatorName, const std::string& action, const std::string& detail) override {
        std::lock_guard lock(mMutex);
        // A single insert is atomic by itself, so no transaction is opened. No player is attached,
        // so the entry stays out of the players' histories.
        Insert(operatorName, action, std::nullopt, detail);
    }

private:
    // The server keeps each value as {"type", "value"}; the console shows the value.
    static ConsoleValuesVersion ReadVersion(SqliteStatement& st) {
        ConsoleValuesVersion v;
        v.Version = st.Int(0);
        v.CreatedAt = st.Text(1);
        v.Values = json::object();
        // Parsing with exceptions off gives a non-object for a broken body, and the version is
        // then shown with no values. Otherwise {"a": {"type": "int", "value": 5}} becomes {"a":
        // 5}, and an entry without "value" is left out.
        const auto body = json::parse(st.Text(2), nullptr, false);
        if (body.is_object())
            for (const auto& [key, item] : body.items())
                if (item.is_object() && item.contains("value")) v.Values[key] = item["value"];
        // Null here means the LEFT JOIN found no console row: author and comment become empty, and
        // the restored version 0.
        v.Author = st.IsNull(3) ? std::string() : st.Text(3);
        v.Comment = st.IsNull(4) ? std::string() : st.Text(4);
        v.RestoredFrom = st.IsNull(5) ? 0 : st.Int(5);
        return v;
    }

    void Insert(const std::string& operatorName, const std::string& action, std::optional<std::int64_t> player,
                const std::string& detail) {
        // Joins the transaction the caller has open, which is what ties a log row to the change it
        // describes.
        auto st = mDb.Prepare((std::string("INSERT INTO console_log (at, operator, action, player, detail) VALUES (") +
                               kNow + ", ?, ?, ?, ?)")
                                  .c_str());
        st.Bind(1, operatorName).Bind(2, action);
        if (player)
            st.Bind(3, *player);
        else
            st.BindNull(3);
        st.Bind(4, detail);
        st.Run();
    }

    // This store does not create the analytics table, and preparing a query on a missing table
    // fails, so callers ask first.
    bool HasEventsTable() {
        auto st = mDb.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'analytics'");
        return st.Step();
    }

    std::int64_t Mark(const char* source) {
        auto st = mDb.Prepare("SELECT last_id FROM console_rollup WHERE source = ?");
        st.Bind(1, source);
        // A source with no mark yet counts as 0, which makes the fold begin at the first event.
        return st.Step() ? st.Int(0) : 0;
    }

    void SetMark(const char* source, std::int64_t id) {
        auto st = mDb.Prepare(
            "INSERT INTO console_rollup (source, last_id) VALUES (?, ?) "
            "ON CONFLICT (source) DO UPDATE SET last_id = excluded.last_id");
        st.Bind(1, source).Bind(2, id);
        st.Run();
    }

    // From here on every stored event adds itself to its day's figure (a trigger,
    // in the storing transaction); the events stored before are counted once, by
    // the background fold, up to the id the trigger started after.
    void StartDailyFigures() {
        // Tested once per open: if the table appears later, the trigger and the fold wait for the
        // next start.
        if (!HasEventsTable()) return;
        // Creating the trigger and reading the highest id must be one step against other writers,
        // or an event stored in between would be counted twice or not at all. If the highest id is
        // 500, the fold takes 1 to 500 and the trigger everything after.
        SqliteDatabase::Transaction tx(mDb);
        auto has = mDb.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = 'console_daily_add'");
        // The mark is set only when the trigger is created. Moving it at a later start would make
        // the fold count events the trigger has already added.
        if (!has.Step()) {
            mDb.Exec(kDailyTrigger);
            auto top = mDb.Prepare("SELECT coalesce(max(id), 0) FROM analytics");
            top.Step();
            SetMark("analytics_before_trigger", top.Int(0));
        }
        tx.Commit();
        mBackfillUntil = Mark("analytics_before_trigger");
        // Started last, when mBackfillUntil is set and the constructor has no more work to do on
        // the connection.
        mFolder = std::thread([this] { Backfill(); });
    }

    // Counts the events stored before the trigger, a slice at a time so the
    // server's own writes wait at most one slice.
    void Backfill() {
        constexpr std::int64_t kSlice = 100000;
        while (!mStop) {
            // Taken anew in each round and released at its end, so console calls can get in
            // between two slices.
            std::lock_guard lock(mMutex);
            const std::int64_t done = Mark("analytics_folded");
            if (done >= mBackfillUntil) break;
            // With 250000 old events the slices end at 100000, 200000 and 250000; the next round
            // finds nothing left and stops.
            const std::int64_t upTo = std::min(mBackfillUntil, done + kSlice);
            try {
                // The figures and the mark commit together. Apart, a stop between them would have
                // the next start add the same slice again, because the upsert adds to what is
                // there.
                SqliteDatabase::Transaction tx(mDb);
                auto fold = mDb.Prepare(kDailyFold);
                fold.Bind(1, done).Bind(2, upTo);
                fold.Run();
                // Moves over the whole id range, including events of kinds the fold leaves out.
                SetMark("analytics_folded", upTo);
                tx.Commit();
            } catch (const std::exception&) {
                break;  // the next start tries again
            }
        }
    }

    SqliteDatabase mDb;
    std::mutex mMutex;
    // Written before the thread starts and only read afterwards.
    std::int64_t mBackfillUntil = 0;
    // Atomic because the destructor sets it without taking mMutex.
    std::atomic<bool> mStop{false};
    std::thread mFolder;
    // Not owned and may be null; then renames and resets are stored without telling anyone.
    Storage* mBackend = nullptr;
};

}  // namespace

// A non-null backend must outlive the returned store, which keeps the bare pointer.
std::unique_ptr<ConsoleStore> OpenConsoleSqliteStore(const std::filesystem::path& file, Storage* backend) {
    return std::make_unique<SqliteConsoleStore>(file, backend);
}

}  // namespace server
