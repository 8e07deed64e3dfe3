// A vantorel-server killed in the middle of a console save, after the new set
// and its author are written and before the log entry: on either database the
// save leaves all of its parts or none, and the next start saves normally.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "ServerProcess.h"
#include "StorageKinds.h"
#include "TempDatabase.h"
#include "server/PgConnection.h"

using Json = nlohmann::json;

namespace {

constexpr const char* kToken = "operator-token-for-the-kill-test-0123456789";

// A console session over HTTP, and its save of the live values with a note.
class ConsoleClient {
public:
    explicit ConsoleClient(int port) : mPort(port) {}

    bool SignIn() {
        httplib::Client client("127.0.0.1", mPort);
        auto r = client.Post("/v1/console/session", Json{{"operator", "alice"}, {"token", kToken}}.dump(),
                             "application/json");
        if (!r || r->status != 200) return false;
        const std::string cookie = r->get_header_value("Set-Cookie");
        mCookie = cookie.substr(0, cookie.find(';'));
        mCsrf = Json::parse(r->body).value("csrf", "");
        return !mCsrf.empty();
    }

    // The save's status (0: no answer, as when the server died).
    int Save(const std::string& comment) {
        httplib::Client client("127.0.0.1", mPort);
        client.set_read_timeout(30, 0);
        auto page = client.Get("/v1/console/remote-values", {{"Cookie", mCookie}});
        if (!page || page->status != 200) return 0;
        const Json listed = Json::parse(page->body);
        Json values = Json::object();
        for (const auto& key : listed["keys"]) values[key["key"].get<std::string>()] = key["value"];
        const std::int64_t base = listed["live"].is_null() ? 0 : listed["live"]["version"].get<std::int64_t>();
        const Json body = {{"base_version", base}, {"values", values}, {"comment", comment}};
        auto r = client.Post("/v1/console/remote-values/versions", {{"Cookie", mCookie}, {"X-CSRF-Token", mCsrf}},
                             body.dump(), "application/json");
        return r ? r->status : 0;
    }

private:
    int mPort;
    std::string mCookie, mCsrf;
};

// What the database holds of console saves.
struct Saved {
    std::int64_t Sets = 0;      // published sets
    std::int64_t Authored = 0;  // of them, with the console's author and note
    std::int64_t Logged = 0;    // save entries in the console's log
    bool operator==(const Saved&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Saved& s) {
    return out << s.Sets << " sets, " << s.Authored << " authored, " << s.Logged << " logged";
}
constexpr const char* kCountSql =
    "SELECT (SELECT count(*) FROM remote_value_sets), (SELECT count(*) FROM console_value_versions), "
    "(SELECT count(*) FROM console_log WHERE action = 'save_values')";

class ConsoleKillTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        VANTOREL_SKIP_UNAVAILABLE(GetParam());
        std::ofstream(mTemp.Folder() / "operator-token") << kToken << "\n";
        chmod((mTemp.Folder() / "operator-token").c_str(), 0600);
        if (Postgres()) {
            const std::string url = *TestPostgres();
            { server::PgConnection create(url, mTemp.Schema()); }
            mTemp.OnCleanup([url, schema = mTemp.Schema()] {
                try {
                    server::PostgresStorage::DropSchema(url, schema);
                } catch (const std::exception&) {}
            });
        }
    }

    bool Postgres() const { return GetParam() == "postgresql"; }

    std::unique_ptr<ServerProcess> Start() {
        const std::string database = Postgres() ? *TestPostgres() : "sqlite:" + mTemp.File().string();
        std::vector<std::pair<std::string, std::string>> env;
        if (Postgres()) env.emplace_back("PGOPTIONS", "-csearch_path=" + mTemp.Schema());
        auto server = std::make_unique<ServerProcess>(
            FreePort(), database, mTemp.Folder() / "server.log",
            std::vector<std::string>{"--operator-token-file", (mTemp.Folder() / "operator-token").string()}, env);
        EXPECT_TRUE(server->WaitReady()) << ReadText(mTemp.Folder() / "server.log");
        return server;
    }

    Saved Count() {
        Saved s;
        if (Postgres()) {
            server::PgConnection db(*TestPostgres(), mTemp.Schema());
            auto r = db.Run(kCountSql);
            s = {r.Int(0, 0), r.Int(0, 1), r.Int(0, 2)};
            return s;
        }
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(mTemp.File().c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, kCountSql, -1, &st, nullptr), SQLITE_OK);
        if (sqlite3_step(st) == SQLITE_ROW)
            s = {sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)};
        sqlite3_finalize(st);
        sqlite3_close(db);
        return s;
    }

    TempDatabase mTemp;
};

// SQLite: a trigger on the author's row writes far more than the page cache
// holds, so the open transaction spills into the WAL file, then computes for
// a long time; the grown WAL file shows the save is past its first two parts.
struct SqliteStall {
    explicit SqliteStall(const std::filesystem::path& file) : Wal(file.string() + "-wal") {
        EXPECT_EQ(sqlite3_open(file.c_str(), &Db), SQLITE_OK);
        sqlite3_busy_timeout(Db, 5000);
        EXPECT_EQ(Exec("CREATE TABLE ten (i INTEGER); "
                       "INSERT INTO ten VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9); "
                       "CREATE TABLE ballast (b BLOB); "
                       "CREATE TRIGGER stall AFTER INSERT ON console_value_versions BEGIN "
                       "INSERT INTO ballast SELECT zeroblob(1048576) FROM ten a, ten b LIMIT 48; "
                       "SELECT count(*) FROM ten a, ten b, ten c, ten d, ten e, ten f, ten g, ten h, ten i, ten j; "
                       "END"),
                  SQLITE_OK)
            << sqlite3_errmsg(Db);
    }
    ~SqliteStall() { sqlite3_close(Db); }
    int Exec(const char* sql) { return sqlite3_exec(Db, sql, nullptr, nullptr, nullptr); }
    bool Reached() const {
        std::error_code ec;
        const auto size = std::filesystem::file_size(Wal, ec);
        return !ec && size > 24u * 1024 * 1024;
    }
    void Remove() { EXPECT_EQ(Exec("DROP TRIGGER stall"), SQLITE_OK) << sqlite3_errmsg(Db); }

    sqlite3* Db = nullptr;
    std::filesystem::path Wal;
};

// PostgreSQL: the test holds the log table locked, so the save waits at its
// last part; the lock's waiter shows it got there.
struct PostgresStall {
    explicit PostgresStall(const std::string& schema) : Db(*TestPostgres(), schema) {
        Db.Exec("BEGIN");
        Db.Exec("LOCK TABLE console_log IN ACCESS EXCLUSIVE MODE");
    }
    bool Reached() {
        return Db.Run("SELECT count(*) FROM pg_locks WHERE relation = 'console_log'::regclass AND NOT granted")
                   .Int(0, 0) > 0;
    }
    void Remove() { Db.Exec("ROLLBACK"); }

    server::PgConnection Db;
};

TEST_P(ConsoleKillTest, AServerKilledBetweenThePartsOfASaveLeavesNoneOfThem) {
    auto server = Start();
    ConsoleClient console(server->Port());
    ASSERT_TRUE(console.SignIn());
    const Saved before = Count();

    std::unique_ptr<SqliteStall> sqliteStall;
    std::unique_ptr<PostgresStall> postgresStall;
    if (Postgres())
        postgresStall = std::make_unique<PostgresStall>(mTemp.Schema());
    else
        sqliteStall = std::make_unique<SqliteStall>(mTemp.File());
    auto reached = [&] { return Postgres() ? postgresStall->Reached() : sqliteStall->Reached(); };

    int status = -1;
    std::thread save([&] { status = console.Save("killed on the way"); });
    bool midway = false;
    for (int i = 0; i < 4000 && !(midway = reached()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(midway) << "the save never reached its stall";
    EXPECT_EQ(server->Signal(SIGKILL), -SIGKILL);
    save.join();
    EXPECT_EQ(status, 0);
    if (Postgres())
        postgresStall->Remove();
    else
        sqliteStall->Remove();
    EXPECT_EQ(Count(), before);

    // The same save on the next start keeps every part.
    server = Start();
    ConsoleClient again(server->Port());
    ASSERT_TRUE(again.SignIn());
    EXPECT_EQ(again.Save("after the kill"), 201);
    EXPECT_EQ(Count(), (Saved{before.Sets + 1, before.Authored + 1, before.Logged + 1}));
}

INSTANTIATE_TEST_SUITE_P(Storages, ConsoleKillTest, ::testing::ValuesIn(StorageKinds()));

}  // namespace
