/*
 * Stores settled hands in an SQLite file and answers questions about them. The newest hands stay
 * as full rows; when Record goes past the limit, it folds the oldest into totals per day and per
 * situation and deletes them, so Summary and WorstSituations add both sources while the other hand
 * queries see kept rows only. Open decides where the data lives: the given file, a new one after a
 * damaged or foreign file is moved aside, or memory. Reads go through Query, which turns a
 * database error into a report and an empty answer.
 */
#include "coach/HistoryDb.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <sstream>
#include <system_error>

#include "analysis/HoldOptions.h"
#include "sqlite/SqliteDatabase.h"
#include "sqlite/SqliteStatement.h"

namespace coach {

namespace fs = std::filesystem;
using server::SqliteDatabase;
using server::SqliteError;
using server::SqliteStatement;

namespace {

// The columns of the folded days, as made new and as the upgrade rebuilds them.
// clang-format off
#define VANTOREL_DAYS \
    "(\n" \
    "  day TEXT NOT NULL,\n" \
    "  pay TEXT NOT NULL DEFAULT '9/6',\n" \
    "  hands INTEGER NOT NULL,\n" \
    "  judged INTEGER NOT NULL,\n" \
    "  optimal INTEGER NOT NULL,\n" \
    "  lost INTEGER NOT NULL,\n" \
    "  given_up REAL NOT NULL,\n" \
    "  bet REAL NOT NULL,\n" \
    "  win REAL NOT NULL,\n" \
    "  PRIMARY KEY(day, pay))"
// clang-format on

constexpr const char* kSchema = R"sql(
BEGIN;
CREATE TABLE hands(
  id INTEGER PRIMARY KEY,
  time TEXT NOT NULL,
  mode TEXT NOT NULL,
  deal TEXT NOT NULL,
  bet REAL NOT NULL,
  dealt TEXT NOT NULL,
  hold INTEGER NOT NULL,
  final TEXT NOT NULL,
  final_rank INTEGER NOT NULL,
  win REAL NOT NULL,
  held_rank INTEGER NOT NULL,
  best_rank INTEGER NOT NULL,
  hold_value INTEGER NOT NULL,
  best_value INTEGER NOT NULL,
  best_hold INTEGER NOT NULL,
  tip INTEGER NOT NULL,
  hint INTEGER NOT NULL DEFAULT 0,
  pay TEXT NOT NULL DEFAULT '9/6');
CREATE TABLE days)sql" VANTOREL_DAYS R"sql(;
CREATE TABLE situations(
  best_rank INTEGER NOT NULL,
  held_rank INTEGER NOT NULL,
  mistakes INTEGER NOT NULL,
  given_up REAL NOT NULL,
  PRIMARY KEY(best_rank, held_rank));
PRAGMA user_version = 2;
COMMIT;
)sql";

// Version 1 to 2: hints and pay tables. Every older hand was judged and played
// on 9/6; the folded days gain the pay table in their key.
constexpr const char* kUpgradeTo2 = R"sql(
BEGIN;
ALTER TABLE hands ADD COLUMN hint INTEGER NOT NULL DEFAULT 0;
ALTER TABLE hands ADD COLUMN pay TEXT NOT NULL DEFAULT '9/6';
CREATE TABLE days2)sql" VANTOREL_DAYS R"sql(;
INSERT INTO days2(day, pay, hands, judged, optimal, lost, given_up, bet, win)
  SELECT day, '9/6', hands, hands, optimal, lost, given_up, bet, win FROM days;
DROP TABLE days;
ALTER TABLE days2 RENAME TO days;
PRAGMA user_version = 2;
COMMIT;
)sql";

// Coins given up by a row; values are exact totals over the common draw count.
// A hand played after a hint is not judged: it gives up nothing and is no mistake.
#define VANTOREL_COST "(CASE WHEN hint = 0 THEN (best_value - hold_value) * bet / 7669695.0 ELSE 0 END)"
// Draw totals per coin bet, kept as integers so that sums over many hands stay exact;
// VANTOREL_COST is the same difference scaled to coins.
#define VANTOREL_LOST "(CASE WHEN hint = 0 THEN best_value - hold_value ELSE 0 END)"
// Not the plain opposite of VANTOREL_MISTAKE: a hinted hand is neither, so judged hands are
// counted by hint = 0 instead.
#define VANTOREL_OPTIMAL "(hint = 0 AND hold_value = best_value)"
#define VANTOREL_MISTAKE "(hint = 0 AND hold_value < best_value)"
// The SQL above spells the divisor out as text, so this stops the build if the constant ever
// differs. A hand 7669695 below the best at bet 5 costs exactly 5 coins.
static_assert(analysis::HoldOptions::kCommonDraws == 7669695);

// ReadRecord picks fields by their place in this list, from 0 for id to 17 for pay, so a change of
// order or a new column must be made in both.
constexpr const char* kColumns =
    "id, time, mode, deal, bet, dealt, hold, final, final_rank, win, held_rank, best_rank, hold_value, "
    "best_value, best_hold, tip, hint, pay";

// Reads the space-separated form that Record writes with CardsText. Exactly five readable cards
// are needed: a sixth word, an unknown word or a short list gives false, and out may then be
// partly filled.
bool ParseCards(const std::string& text, DealtCodes& out) {
    std::istringstream in(text);
    std::string word;
    std::size_t n = 0;
    while (in >> word) {
        if (n == out.size()) return false;
        const auto code = analysis::CardCode::FromText(word);
        if (!code) return false;
        out[n++] = *code;
    }
    return n == out.size();
}

// A stored number that IsHandRank turns down reads as Garbage, so an odd rank does not cost the
// whole row.
HandRank RankOf(std::int64_t value) {
    return IsHandRank(static_cast<int>(value)) ? static_cast<HandRank>(value) : HandRank::Garbage;
}

// No hold of any pay table is worth more per coin than this many times the draws;
// a row beyond it (hand-edited) is unreadable, as its differences could overflow.
constexpr std::int64_t kMaxValue = std::int64_t{1000000} * analysis::HoldOptions::kCommonDraws;

// A row in kColumns order; false when its cards or values cannot be read.
bool ReadRecord(const SqliteStatement& s, HandRecord& r) {
    r.id = s.Int(0);
    r.time = s.Text(1);
    r.mode = s.Text(2);
    r.deal = s.Text(3);
    r.bet = s.Real(4);
    if (!ParseCards(s.Text(5), r.dealt) || !ParseCards(s.Text(7), r.final)) return false;
    // Only the five low bits name card slots; masking keeps a stray larger number from setting
    // others.
    r.hold = static_cast<std::uint8_t>(s.Int(6) & 31);
    r.finalRank = RankOf(s.Int(8));
    r.win = s.Real(9);
    // The judged hold has no column of its own; it is the same mask as the hand's hold.
    r.judgement.hold = r.hold;
    r.judgement.heldRank = RankOf(s.Int(10));
    r.judgement.bestRank = RankOf(s.Int(11));
    r.judgement.holdValue = s.Int(12);
    r.judgement.bestValue = s.Int(13);
    // Both values must lie from 0 to 7669695000000, so their difference fits easily in 64 bits.
    for (const std::int64_t value : {r.judgement.holdValue, r.judgement.bestValue})
        if (value < 0 || value > kMaxValue) return false;
    r.judgement.bestHold = static_cast<std::uint8_t>(s.Int(14) & 31);
    r.tipShown = s.Int(15) != 0;
    r.hinted = s.Int(16) != 0;
    r.pay = s.Text(17);
    return true;
}

// Local time down to the second, as used in the names of files moved aside. Two moves within one
// second get the same text, and MoveAside tells them apart with a number.
std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return stamp;
}

// Extended SQLite codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff is 11, SQLITE_CORRUPT. Other failures, such as a locked or unopenable file, are not
// damage, so the file is left in place.
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

// The open database with the statements that Record reuses. Member order matters: db is opened
// first, then insert's initializer checks the format and makes the tables, and only then can the
// remaining statements be prepared against them. Destruction runs the other way, so the statements
// go before the database they belong to.
struct HistoryDb::Connection {
    SqliteDatabase db;
    SqliteStatement insert;
    // Adds the hands up to id ?1 to their day and pay table. A day already there is added to, not
    // replaced, because one day is usually folded over many calls.
    SqliteStatement foldDays;
    // Adds the mistakes among the same hands to their pair of ranks; hands without a mistake leave
    // no trace here.
    SqliteStatement foldSituations;
    // Deletes the rows just folded, so it must run after both folds with the same id.
    SqliteStatement trim;

    explicit Connection(const fs::path& file)
        : db(file),
          insert(Prepared(db,
                          "INSERT INTO hands(time, mode, deal, bet, dealt, hold, final, final_rank, win, held_rank, "
                          "best_rank, hold_value, best_value, best_hold, tip, hint, pay) "
                          "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)")),
          foldDays(db.Prepare(
              "INSERT INTO days(day, pay, hands, judged, optimal, lost, given_up, bet, win) "
              "SELECT substr(time, 1, 10), pay, count(*), sum(hint = 0), sum(" VANTOREL_OPTIMAL "), sum(" VANTOREL_LOST
              "), sum(" VANTOREL_COST "), sum(bet), sum(win) FROM hands WHERE id <= ?1 GROUP BY 1, 2 "
              "ON CONFLICT(day, pay) DO UPDATE SET hands = hands + excluded.hands, judged = judged + excluded.judged, "
              "optimal = optimal + excluded.optimal, lost = lost + excluded.lost, "
              "given_up = given_up + excluded.given_up, bet = bet + excluded.bet, win = win + excluded.win")),
          foldSituations(
              db.Prepare("INSERT INTO situations(best_rank, held_rank, mistakes, given_up) "
                         "SELECT best_rank, held_rank, count(*), sum(" VANTOREL_COST
                         ") FROM hands WHERE id <= ?1 AND " VANTOREL_MISTAKE " GROUP BY 1, 2 "
                         "ON CONFLICT(best_rank, held_rank) DO UPDATE SET mistakes = mistakes + excluded.mistakes, "
                         "given_up = given_up + excluded.given_up")),
          trim(db.Prepare("DELETE FROM hands WHERE id <= ?1")) {}

    // The schema is made before the first statement that names its tables.
    static SqliteStatement Prepared(SqliteDatabase& db, const char* sql) {
        // Each read ends before the pragmas, which refuse to run inside one.
        const std::int64_t found = Single(db, "PRAGMA user_version");
        if (found > kSchemaVersion) throw NewerFormat{found};
        // Version 0 is what SQLite reports for a brand-new or empty file, but also for another
        // program's database that never set it. Having something in sqlite_master tells the two
        // apart; without this check the schema would be added to a foreign file.
        if (found == 0 && Single(db, "SELECT count(*) FROM sqlite_master") > 0) throw NotAHistory();
        db.Exec("PRAGMA journal_mode = WAL");
        // WAL with NORMAL syncing: a commit survives a killed process; only a
        // power cut may lose the last hands.
        db.Exec("PRAGMA synchronous = NORMAL");
        // A new file goes straight to version 2, while a version 1 file is upgraded and a version
        // 2 file is left as it is. Each script sets user_version inside its own transaction, so an
        // interrupted run leaves the old version and is repeated at the next opening.
        if (found == 0) db.Exec(kSchema);
        if (found == 1) db.Exec(kUpgradeTo2);
        return db.Prepare(sql);
    }

    static std::int64_t Single(SqliteDatabase& db, const char* sql) {
        SqliteStatement s = db.Prepare(sql);
        s.Step();
        return s.Int(0);
    }

    // Thrown out of the constructor and caught in Open, which names the version in its report.
    struct NewerFormat {
        std::int64_t version;
    };
    // Marks a readable database that has tables but no history version; Open treats it like a
    // damaged file and moves it aside.
    struct NotAHistory {};
};

// At least one hand is kept. SQLite gives the next row the highest id plus one, so trimming the
// table empty would start the ids again at 1 and break everything that compares against an earlier
// id.
HistoryDb::HistoryDb(fs::path file, Reporter report, std::int64_t keep)
    : mFile(std::move(file)), mReport(std::move(report)), mKeep(keep < 1 ? 1 : keep) {
    Open();
}

// Defined here, where Connection is a complete type, because mConn could not delete it from the
// header.
HistoryDb::~HistoryDb() = default;

bool HistoryDb::InMemory() const { return mFile == kMemory; }

void HistoryDb::Report(const std::string& line) const {
    if (mReport) mReport(line);
}

// mFirstId is the oldest kept id, or 0 for an empty table. Record relies on it to see without a
// query whether anything is due for folding.
void HistoryDb::OpenFresh(const fs::path& at) {
    mConn = std::make_unique<Connection>(at);
    mFirstId = Connection::Single(mConn->db, "SELECT coalesce(min(id), 0) FROM hands");
}

// Tries the file at most twice: a first failure that moves the file aside leaves room for a fresh
// one on the second pass. Whatever happens, it ends by opening a database, in memory if need be.
// mDurable stays false when memory stands in for a file, but is true when memory was asked for;
// mUnusable is filled only when the file was left untouched because of an error that is not
// damage.
void HistoryDb::Open() {
    mConn.reset();
    mDurable = false;
    mUnusable.clear();
    if (InMemory()) {
        OpenFresh(kMemory);
        mDurable = true;
        return;
    }
    // With an error code, a path that does not exist simply answers false, and the loop below
    // creates the file.
    std::error_code ec;
    if (fs::is_directory(mFile, ec)) {
        Report("History: " + mFile.string() + " is a folder, not a history file; keeping this run's hands in memory");
        OpenFresh(kMemory);
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            OpenFresh(mFile);
            mDurable = true;
            return;
        } catch (const Connection::NewerFormat& newer) {
            MoveAside("a newer format, version " + std::to_string(newer.version), "newer");
        } catch (const Connection::NotAHistory&) {
            MoveAside("not a history file", "corrupt");
        } catch (const SqliteError& e) {
            if (!IsDamage(e.Code())) {
                // Not the file's fault: it stays as it is for a later run.
                mConn.reset();
                const std::string what = e.what();
                // SQLite's message may already name the file; the path is put in front only when
                // it does not, so the player sees it once.
                mUnusable = what.find(mFile.string()) != std::string::npos ? what : mFile.string() + ": " + what;
                Report("History: " + mUnusable + "; the file is left as it is and this run's hands are kept in memory");
                OpenFresh(kMemory);
                return;
            }
            MoveAside(e.what(), "corrupt");
        }
    }
    // Reached when both passes failed, for example when the file could not be moved aside and
    // failed again in the same way.
    Report("History: cannot start a history file at " + mFile.string() + "; keeping this run's hands in memory");
    OpenFresh(kMemory);
}

// Renames an unusable file to its own name plus kind and time, so its contents are kept and its
// place becomes free. A failed rename is reported and leaves the file where it was; the caller
// learns of it only when opening fails again.
void HistoryDb::MoveAside(const std::string& why, const char* kind) {
    // The connection must be closed before its file is renamed.
    mConn.reset();
    const std::string suffix = std::string(".") + kind + "-" + Stamp();
    fs::path aside = mFile;
    aside += suffix;
    // A taken name gets "-2", then "-3" and so on, so an earlier file set aside is not
    // overwritten.
    for (int n = 2; fs::exists(aside); ++n) {
        aside = mFile;
        aside += suffix + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(mFile, aside, ec);
    if (ec) {
        Report("History: cannot use " + mFile.string() + " (" + why + ") and cannot move it aside: " + ec.message());
        return;
    }
    // The write-ahead log belongs with its file; the shared-memory index is rebuilt.
    for (const char* extra : {"-wal", "-shm"}) {
        // SQLite finds the log by the database's name plus "-wal". Renamed alongside, it still
        // matches the old file, and no stale log is left beside the new one.
        fs::path from = mFile;
        from += extra;
        if (!fs::exists(from, ec)) continue;
        fs::path to = aside;
        to += extra;
        if (std::string(extra) == "-wal")
            fs::rename(from, to, ec);
        else
            fs::remove(from, ec);
    }
    Report("History: cannot use " + mFile.string() + " (" + why + "); moved it to " + aside.string() +
           " and starting a new history");
}

// Inserts the hand and, once more than mKeep ids are in use, folds the oldest into the totals.
// Returns true and fills r.id only after the commit; on failure r is unchanged.
bool HistoryDb::Record(HandRecord& r) {
    for (int attempt = 0; attempt < 2 && mConn; ++attempt) {
        try {
            // Insert, folds and trim are one transaction. Split up, an interruption could count a
            // hand twice, as a row and in the totals, or lose it from both.
            SqliteDatabase::Transaction tx(mConn->db);
            SqliteStatement& s = mConn->insert;
            // The statement is reused from hand to hand, and SQLite refuses new bindings on one
            // that has run and not been reset.
            s.Reset();
            const Judgement& j = r.judgement;
            s.Bind(1, r.time)
                .Bind(2, r.mode)
                .Bind(3, r.deal)
                .BindReal(4, r.bet)
                .Bind(5, CardsText(r.dealt, ' '))
                .Bind(6, std::int64_t{r.hold})
                .Bind(7, CardsText(r.final, ' '))
                .Bind(8, std::int64_t{static_cast<int>(r.finalRank)})
                .BindReal(9, r.win)
                .Bind(10, std::int64_t{static_cast<int>(j.heldRank)})
                .Bind(11, std::int64_t{static_cast<int>(j.bestRank)})
                .Bind(12, j.holdValue)
                .Bind(13, j.bestValue)
                .Bind(14, std::int64_t{j.bestHold})
                .Bind(15, std::int64_t{r.tipShown ? 1 : 0})
                .Bind(16, std::int64_t{r.hinted ? 1 : 0})
                .Bind(17, r.pay);
            s.Run();
            const std::int64_t id = mConn->db.LastInsertRowId();
            // The first hand of an empty table is also its oldest.
            if (mFirstId == 0) mFirstId = id;
            // Everything up to cutoff is beyond the limit. With mKeep 1000, hand 1001 gives cutoff
            // 1, so hand 1 is folded and mFirstId becomes 2; hand 1000 gives 0 and nothing is
            // folded. If the limit is lower than at the last run, the first hand stored folds the
            // whole surplus at once.
            const std::int64_t cutoff = id - mKeep;
            if (cutoff >= mFirstId) {
                // The two folds read the rows that trim deletes, so trim comes last.
                for (SqliteStatement* fold : {&mConn->foldDays, &mConn->foldSituations, &mConn->trim}) {
                    fold->Reset();
                    fold->Bind(1, cutoff);
                    fold->Run();
                }
            }
            tx.Commit();
            // Moved only after the commit: if that fails, the same rows are still due when the
            // next hand is stored.
            if (cutoff >= mFirstId) mFirstId = cutoff + 1;
            r.id = id;
            return true;
        } catch (const SqliteError& e) {
            // Damage found while writing gets one new start: the file is set aside, Open makes
            // another database and the loop stores this same hand there. Other errors, or a second
            // failure, give the hand up.
            if (attempt == 0 && !InMemory() && IsDamage(e.Code())) {
                MoveAside(e.what(), "corrupt");
                Open();
                continue;
            }
            Report(std::string("History: hand not stored: ") + e.what());
            return false;
        }
    }
    return false;
}

// Runs a read and hands back its result. Without a connection, or on a database error, the caller
// gets an empty value of the same type, such as an empty list or 0, so an empty answer can also
// mean a failed read.
template <class F>
auto HistoryDb::Query(const char* what, F&& f) const -> decltype(f()) {
    try {
        if (mConn) return f();
    } catch (const SqliteError& e) {
        Report(std::string("History: cannot read ") + what + ": " + e.what());
    }
    return {};
}

std::vector<HandRecord> HistoryDb::Last(int count) const {
    return Query("the last hands", [&] {
        std::vector<HandRecord> out;
        // The inner query takes the newest rows and the outer one turns them oldest first.
        SqliteStatement s = mConn->db.Prepare(
            (std::string("SELECT * FROM (SELECT ") + kColumns + " FROM hands ORDER BY id DESC LIMIT ?1) ORDER BY id")
                .c_str());
        // SQLite takes a negative LIMIT as no limit, so a negative count is made 0 here and in the
        // other lists.
        s.Bind(1, std::int64_t{count < 0 ? 0 : count});
        while (s.Step()) {
            HandRecord r;
            // An unreadable row is skipped, so the list may be shorter than count.
            if (ReadRecord(s, r)) out.push_back(std::move(r));
        }
        return out;
    });
}

// The costliest kept mistakes after the given id, in coins and therefore weighted by the bet;
// equal costs put the newer hand first. Folded hands have no rows left and cannot appear.
std::vector<HandRecord> HistoryDb::WorstHands(int count, std::int64_t afterId) const {
    return Query("the worst hands", [&] {
        std::vector<HandRecord> out;
        SqliteStatement s = mConn->db.Prepare((std::string("SELECT ") + kColumns +
                                               " FROM hands WHERE id > ?1 AND " VANTOREL_MISTAKE " "
                                               "ORDER BY " VANTOREL_COST " DESC, id DESC LIMIT ?2")
                                                  .c_str());
        s.Bind(1, afterId).Bind(2, std::int64_t{count < 0 ? 0 : count});
        while (s.Step()) {
            HandRecord r;
            if (ReadRecord(s, r)) out.push_back(std::move(r));
        }
        return out;
    });
}

// Adds the mistakes of kept hands to the folded totals. A pair found in both gives two rows in the
// inner query, say 3 and 5 mistakes, which the outer grouping joins into 8. The order is by coins
// given up, then by count, with the ranks last to make ties repeatable.
std::vector<SituationTotal> HistoryDb::WorstSituations(int count) const {
    return Query("the worst situations", [&] {
        std::vector<SituationTotal> out;
        SqliteStatement s = mConn->db.Prepare(
            "SELECT best_rank, held_rank, sum(m), sum(g) FROM ("
            "SELECT best_rank, held_rank, count(*) AS m, sum(" VANTOREL_COST ") AS g FROM hands WHERE " VANTOREL_MISTAKE
            " GROUP BY 1, 2 "
            "UNION ALL SELECT best_rank, held_rank, mistakes, given_up FROM situations) "
            "GROUP BY 1, 2 ORDER BY 4 DESC, 3 DESC, 1, 2 LIMIT ?1");
        s.Bind(1, std::int64_t{count < 0 ? 0 : count});
        while (s.Step()) out.push_back({{RankOf(s.Int(0)), RankOf(s.Int(1))}, s.Int(2), s.Real(3)});
        return out;
    });
}

// Totals of the hands after an id, for one pay table or, with empty text, all of them. The kept
// rows are read first; the folded days are added only when afterId is 0 or less.
HistorySummary HistoryDb::Summary(std::int64_t afterId, std::string_view pay) const {
    return Query("the summary", [&] {
        HistorySummary sum;
        // ?2 '' stands for every pay table.
        SqliteStatement kept = mConn->db.Prepare(
            "SELECT count(*), coalesce(sum(hint = 0), 0), coalesce(sum(" VANTOREL_OPTIMAL
            "), 0), "
            "coalesce(sum(" VANTOREL_LOST "), 0), coalesce(sum(" VANTOREL_COST
            "), 0), coalesce(sum(bet), 0), coalesce(sum(win), 0), "
            "coalesce(min(time), ''), coalesce(max(time), '') FROM hands WHERE id > ?1 AND (?2 = '' OR pay = ?2)");
        kept.Bind(1, afterId).Bind(2, std::string(pay));
        kept.Step();
        // kept remains the number of full rows, while hands grows below by the folded ones.
        sum.kept = sum.hands = kept.Int(0);
        sum.judged = kept.Int(1);
        sum.optimal = kept.Int(2);
        sum.lost = kept.Int(3);
        sum.givenUp = kept.Real(4);
        sum.bet = kept.Real(5);
        sum.win = kept.Real(6);
        sum.first = kept.Text(7);
        sum.last = kept.Text(8);
        // Folded days are older than any kept row, so they count for the whole history only.
        if (afterId > 0) return sum;
        SqliteStatement days = mConn->db.Prepare(
            "SELECT count(*), coalesce(sum(hands), 0), coalesce(sum(judged), 0), coalesce(sum(optimal), 0), "
            "coalesce(sum(lost), 0), coalesce(sum(given_up), 0), coalesce(sum(bet), 0), coalesce(sum(win), 0), "
            "coalesce(min(day), '') FROM days WHERE ?1 = '' OR pay = ?1");
        days.Bind(1, std::string(pay));
        days.Step();
        // With no matching day the query still gives one row, whose empty min(day) would wipe out
        // the first time taken from the kept rows.
        if (days.Int(0) > 0) {
            // Saturating: a hand-edited day of huge counts must not overflow them.
            auto add = [](std::int64_t& to, std::int64_t more) {
                if (__builtin_add_overflow(to, more, &to))
                    to = more < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
            };
            add(sum.hands, days.Int(1));
            add(sum.judged, days.Int(2));
            add(sum.optimal, days.Int(3));
            add(sum.lost, days.Int(4));
            sum.givenUp += days.Real(5);
            sum.bet += days.Real(6);
            sum.win += days.Real(7);
            // A folded time is a day only, ten characters, so first may be shorter than last.
            sum.first = days.Text(8);
        }
        return sum;
    });
}

std::vector<std::string> HistoryDb::PayTables() const {
    return Query("the pay tables", [&] {
        std::vector<std::string> out;
        // UNION drops duplicates, and reading days as well keeps a pay table listed after its last
        // hand has been folded.
        SqliteStatement s = mConn->db.Prepare("SELECT pay FROM hands UNION SELECT pay FROM days ORDER BY 1");
        while (s.Step()) out.push_back(s.Text(0));
        return out;
    });
}

// Cuts the judged kept hands, oldest first, into groups of perPoint. With 50, rows 1 to 50 give
// (row - 1) / 50 = 0 and row 51 starts group 1; the last group may be smaller. Each point carries
// the id of its first hand.
std::vector<ProgressPoint> HistoryDb::Progress(int perPoint) const {
    return Query("the progress", [&] {
        std::vector<ProgressPoint> out;
        // Hands played after a hint are not judged, so they are no points of progress.
        SqliteStatement s = mConn->db.Prepare(
            "SELECT min(id), count(*), sum(hold_value = best_value), sum(best_value - hold_value) FROM ("
            "SELECT (row_number() OVER (ORDER BY id) - 1) / ?1 AS b, id, hold_value, best_value FROM hands "
            "WHERE hint = 0) GROUP BY b ORDER BY b");
        // The size is a divisor in the query, so it is at least 1.
        s.Bind(1, std::int64_t{perPoint < 1 ? 1 : perPoint});
        while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Int(3)});
        return out;
    });
}

// An empty table gives 0, which is below every id SQLite hands out here, so "after this id" then
// means all hands.
std::int64_t HistoryDb::LastId() const {
    return Query("the last id", [&] {
        SqliteStatement s = mConn->db.Prepare("SELECT coalesce(max(id), 0) FROM hands");
        s.Step();
        return s.Int(0);
    });
}

// 1 when no hand has been judged, which also avoids dividing by zero.
double HistorySummary::Accuracy() const {
    return judged == 0 ? 1.0 : static_cast<double>(optimal) / static_cast<double>(judged);
}

// hands holds judged hands only, as Progress leaves the hinted ones out, so no separate judged
// count is needed.
double ProgressPoint::Accuracy() const {
    return hands == 0 ? 1.0 : static_cast<double>(optimal) / static_cast<double>(hands);
}

// The group's loss scaled to 100 hands, so points of different sizes compare: an EvOf of 4 over
// 200 hands gives 2.
double ProgressPoint::LostPer100() const { return hands == 0 ? 0.0 : EvOf(lost) * 100.0 / static_cast<double>(hands); }

}  // namespace coach
