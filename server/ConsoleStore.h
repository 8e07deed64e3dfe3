#pragma once
// What the operator console reads and writes in the server's database: saved
// remote-value versions, daily analytics figures, the leaderboards, players and
// the log of operator actions. One implementation per database kind.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/BackendTypes.h"

#include "server/Storage.h"

namespace server {

class PostgresStorage;

// A published set of remote values (the server's versions) with the console's
// details; a set published another way has no author.
struct ConsoleValuesVersion {
    std::int64_t Version = 0;
    std::string Author;
    std::string CreatedAt;  // ISO 8601, UTC
    std::string Comment;
    std::int64_t RestoredFrom = 0;  // 0: an edit, else the version it copies
    nlohmann::json Values;          // key -> value
};

// One day's count (and sum of the numeric parameter) of one event name and key.
struct ConsoleDailyFigure {
    std::string Day;  // YYYY-MM-DD, UTC
    std::string Name;
    std::string Key;  // the event's text parameter where it matters, else empty
    std::int64_t Count = 0;
    std::int64_t Sum = 0;
};

struct ConsoleAnalytics {
    std::vector<ConsoleDailyFigure> Events;     // from the stored analytics events
    std::vector<ConsoleDailyFigure> Purchases;  // validated purchases, Key = product
    std::int64_t EventsStored = 0;
    // Events stored before the console first opened this database and not yet
    // counted by its background fold.
    std::int64_t EventsNotCounted = 0;
};

struct ConsoleScoreBucket {
    std::int64_t From = 0;
    std::int64_t To = 0;  // inclusive
    std::int64_t Players = 0;
};

struct ConsoleBoardRow {
    std::int64_t Position = 0;  // 0 is the best
    std::string PlayerId;
    std::string DisplayName;
    std::int64_t Score = 0;
};
struct ConsoleBoardPage {
    std::int64_t Size = 0;   // players on the board
    std::int64_t Total = 0;  // rows the listing has (the board, or the matches of a search)
    std::vector<ConsoleBoardRow> Rows;
};

struct ConsolePlayerRow {
    std::string PlayerId;
    std::string DisplayName;
    std::string CreatedAt;
    std::string LastLoginAt;
};
struct ConsolePurchase {
    std::string At;
    std::string ProductId;
    std::string Currency;
    std::int64_t Price = 0;
    bool Validated = true;
};
struct ConsoleNameChange {
    std::string At;
    std::string Operator;
    std::string OldName;
    std::string NewName;
};
// A rename from its log entry (`detail`: {"old": ..., "new": ...}).
inline ConsoleNameChange NameChangeOf(std::string at, std::string operatorName, const std::string& detail) {
    const auto parsed = nlohmann::json::parse(detail, nullptr, false);
    ConsoleNameChange change{std::move(at), std::move(operatorName), {}, {}};
    if (parsed.is_object()) {
        change.OldName = parsed.value("old", "");
        change.NewName = parsed.value("new", "");
    }
    return change;
}
struct ConsolePlayerDetail {
    ConsolePlayerRow Summary;
    std::vector<std::pair<std::string, std::string>> UserData;
    std::string UserDataUpdatedAt;
    std::vector<std::pair<std::string, std::int64_t>> Statistics;
    std::vector<ConsolePurchase> Purchases;
    std::vector<ConsoleNameChange> NameChanges;
};

// The log entry of a save (`details.Version` the saved version).
inline std::string SaveAction(const ConsoleValuesVersion& details) {
    return details.RestoredFrom ? "restore_values" : "save_values";
}
inline std::string SaveDetail(const ConsoleValuesVersion& details) {
    return nlohmann::json{{"version", details.Version}, {"restored_from", details.RestoredFrom}}.dump();
}

class ConsoleStore {
public:
    virtual ~ConsoleStore() = default;

    virtual std::optional<ConsoleValuesVersion> LiveRemoteValues() = 0;
    virtual std::vector<ConsoleValuesVersion> RecentRemoteValues(int limit) = 0;
    virtual std::optional<ConsoleValuesVersion> RemoteValues(std::int64_t version) = 0;
    // Publishes `values` as the next version with who saves it, why and what it
    // restores (`details`), and logs the save, in one transaction: a stop on the
    // way leaves all of it or nothing. The new version; nullopt when `base` is no
    // longer the newest version.
    virtual std::optional<std::int64_t> SaveRemoteValues(const std::map<std::string, RemoteScalar>& values,
                                                         std::int64_t base, const ConsoleValuesVersion& details) = 0;

    // Figures of the days from `fromDay` (YYYY-MM-DD) on.
    virtual ConsoleAnalytics Analytics(const std::string& fromDay) = 0;
    virtual std::vector<ConsoleScoreBucket> ScoreDistribution(const std::string& board, int buckets) = 0;

    // `search`: part of a display name (empty: the whole board).
    virtual ConsoleBoardPage Leaderboard(const std::string& board, std::int64_t start, int count,
                                         const std::string& search) = 0;

    // By exact player id, else by display name (prefix, any case).
    virtual std::vector<ConsolePlayerRow> FindPlayers(const std::string& query, int limit) = 0;
    virtual std::optional<ConsolePlayerDetail> Player(const std::string& playerId) = 0;
    // Sets (or with nullopt removes) a display name as an operator, logged with who
    // did it. skeleton: the name's look-alike form (empty: not compared), as the
    // game's renames keep it.
    enum class Rename { Done, NoPlayer, LooksLikeAnother };
    virtual Rename SetDisplayName(const std::string& playerId, const std::optional<std::string>& name,
                                  const std::string& skeleton, const std::string& operatorName) = 0;
    // Every operator name in the log.
    virtual std::vector<std::string> OperatorNames() = 0;

    // A new season on a board: every score on it removed, and the reset logged
    // with who did it and how many scores went, in one transaction. Posts and
    // records that arrive meanwhile land wholly before or after it. Answers the
    // scores removed.
    virtual std::int64_t ResetBoard(const std::string& board, const std::string& operatorName) = 0;
    // The refused records of timed games, by board and reason.
    virtual std::vector<RefusalCount> TimedRefusals() = 0;

    // The operator's other actions (sign-in, saves, restores), for the record.
    virtual void Record(const std::string& operatorName, const std::string& action, const std::string& detail) = 0;
};

// The SQLite form: its own connection to the server's database file (WAL).
// `backend`: the storage of this process on the same file, told of each reset
// and rename after its commit (for the boards it keeps in memory).
std::unique_ptr<ConsoleStore> OpenConsoleSqliteStore(const std::filesystem::path& file, Storage* backend = nullptr);
// The PostgreSQL form: the tables of the storage's schema, on the storage's
// connections, shared by every server process on the database. The storage
// must outlive the store.
std::unique_ptr<ConsoleStore> OpenConsolePostgresStore(PostgresStorage& storage);

}  // namespace server
