// The console's analytics page over a database of many stored events (default
// 10,000,000; VANTOREL_BENCH_EVENTS sets another count). The file is built once
// per run in a temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/BackendService.h"
#include "server/ConsoleService.h"
#include "server/ConsoleStore.h"

namespace {

using namespace server;

// On failure SQLite allocates the message, so it is copied into a string and freed before the
// throw.
void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "sqlite error";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Events spread over the last 30 days in the mix a day of play makes: mostly
// hands, then screens, store steps, refills, spins and shares.
constexpr const char* kFill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
INSERT INTO analytics (player, received_at, client_time, kind, name, detail)
SELECT 1 + i % 5000,
       strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-' || (i % 30) || ' days'),
       '',
       CASE WHEN i % 20 = 3 THEN 'screen' ELSE 'event' END,
       CASE i % 20
         WHEN 0 THEN 'store_popup' WHEN 1 THEN 'buy_clicked' WHEN 2 THEN 'free_refill'
         WHEN 3 THEN CASE i % 3 WHEN 0 THEN 'Store' WHEN 1 THEN '3 Minutes' ELSE '10 Minutes' END
         WHEN 4 THEN 'free_wheel_spin' WHEN 5 THEN 'post_hand_facebook_suggested'
         ELSE 'hand_played' END,
       CASE i % 20
         WHEN 1 THEN '{"parameter":"productid","value":"standard_4.99"}'
         WHEN 2 THEN '{"parameter":"coins","value":50.0}'
         WHEN 3 THEN '{"class":""}'
         WHEN 4 THEN '{"parameter":"win","value":' || (50 * (1 + i % 6)) || '}'
         WHEN 0 THEN '{}' WHEN 5 THEN '{}'
         ELSE CASE i % 3 WHEN 0 THEN '{"parameter":"gametype","value":"Practice"}'
                         WHEN 1 THEN '{"parameter":"gametype","value":"3 Minutes"}'
                         ELSE '{"parameter":"gametype","value":"10 Minutes"}' END
       END
FROM n
)sql";

class World {
public:
    World() {
        const char* env = std::getenv("VANTOREL_BENCH_EVENTS");
        mEvents = env ? std::atoll(env) : 10'000'000;
        std::random_device rd;
        mFolder = std::filesystem::temp_directory_path() / ("vantorel-console-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(mFolder);
        const auto file = mFolder / "server.sqlite3";
        BackendSettings settings;
        settings.DatabasePath = file;
        auto opened = BackendService::Open(settings);
        if (!opened.Ok()) throw std::runtime_error(opened.Error().Message);
        mBackend = std::move(opened.Value());
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        Exec(db,
             "CREATE TABLE IF NOT EXISTS analytics (id INTEGER PRIMARY KEY, player INTEGER NOT NULL, "
             "received_at TEXT NOT NULL, client_time TEXT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, "
             "detail TEXT NOT NULL)");
        sqlite3_stmt* fill = nullptr;
        sqlite3_prepare_v2(db, kFill, -1, &fill, nullptr);
        sqlite3_bind_int64(fill, 1, mEvents);
        if (sqlite3_step(fill) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_finalize(fill);
        sqlite3_prepare_v2(db, kFill, -1, &mMore, nullptr);
        // The same table without the console's trigger, for the cost of storing.
        Exec(db, "CREATE TABLE plain AS SELECT * FROM analytics WHERE 0");
        std::string plain = kFill;
        plain.replace(plain.find("INSERT INTO analytics"), 21, "INSERT INTO plain");
        sqlite3_prepare_v2(db, plain.c_str(), -1, &mPlain, nullptr);
        mDb = db;
        ConsoleSettings cs;
        cs.OperatorToken = "bench";
        mConsole = std::make_unique<ConsoleService>(cs, OpenConsoleSqliteStore(file));
        ConsoleRequest in;
        in.Method = "POST";
        in.Path = "/v1/console/session";
        in.Headers["content-type"] = "application/json";
        in.Body = R"({"operator":"bench","token":"bench"})";
        const auto out = mConsole->Handle(in);
        for (const auto& [k, v] : out.Headers)
            if (k == "Set-Cookie") mCookie = v.substr(0, v.find(';'));
    }
    ~World() {
        mConsole.reset();
        mBackend.reset();
        sqlite3_finalize(mMore);
        sqlite3_finalize(mPlain);
        sqlite3_close(mDb);
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
    }

    // Goes through Handle with the session cookie, so the time covers the request handling as well
    // as the query, but no network.
    ConsoleResponse Page() {
        ConsoleRequest in;
        in.Method = "GET";
        in.Path = "/v1/console/analytics";
        in.Headers["cookie"] = mCookie;
        return mConsole->Handle(in);
    }

    // Runs one of the two kept inserts. The reset must come before the bind, since SQLite rejects
    // a bind on a statement that has been stepped and not reset. Each call starts again at i = 1,
    // so batches of equal size have the same mix.
    void AddEvents(std::int64_t count, bool counted = true) {
        sqlite3_stmt* st = counted ? mMore : mPlain;
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, count);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(mDb));
    }

    // A page without the field gives -1, so a missing figure isn't taken for a finished count of
    // 0.
    std::int64_t NotCounted() {
        const auto body = nlohmann::json::parse(Page().Body);
        return body.value("events_not_counted_yet", std::int64_t{-1});
    }

    // The same figures straight from the event table, for comparison.
    std::int64_t DirectGroupBy() {
        // Today and the 29 days before it make 30 days. Comparing text works because the
        // timestamps start with the date in year, month, day order. The result is the number of
        // groups, which forces the query to run to its end.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(mDb,
                           "SELECT substr(received_at, 1, 10) d, name, json_extract(detail, '$.value') v, count(*) "
                           "FROM analytics WHERE received_at >= strftime('%Y-%m-%d', 'now', '-29 days') "
                           "GROUP BY d, name, v",
                           -1, &st, nullptr);
        std::int64_t rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_finalize(st);
        return rows;
    }

    std::int64_t Events() const { return mEvents; }

private:
    std::int64_t mEvents = 0;
    std::filesystem::path mFolder;
    sqlite3* mDb = nullptr;
    sqlite3_stmt* mMore = nullptr;
    sqlite3_stmt* mPlain = nullptr;
    std::unique_ptr<BackendService> mBackend;
    std::unique_ptr<ConsoleService> mConsole;
    std::string mCookie;
};

// The first caller pays for building the database; the benchmarks call this before their loops, so
// it stays untimed.
World& TheWorld() {
    static World world;
    return world;
}

// The console's first start on a database that already holds every event: the
// background fold counts them once while pages keep answering.
void BM_FoldOfEventsStoredBefore(benchmark::State& state) {
    auto& w = TheWorld();
    for (auto _ : state) {
        while (w.NotCounted() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state.counters["events"] = static_cast<double>(w.Events());
}
// One iteration, as the events stored earlier are folded once and a second pass would find them
// counted. It is registered first so that it runs before the other benchmarks add events.
BENCHMARK(BM_FoldOfEventsStoredBefore)->Iterations(1)->Unit(benchmark::kMillisecond);

// A page view with `range(0)` events stored since the last one.
void BM_PageAfterNewEvents(benchmark::State& state) {
    auto& w = TheWorld();
    for (auto _ : state) {
        state.PauseTiming();
        w.AddEvents(state.range(0));
        state.ResumeTiming();
        const auto page = w.Page();
        if (page.Status != 200) state.SkipWithError("the page failed");
        benchmark::DoNotOptimize(page.Body.size());
    }
}
// The fixed 200 iterations bound the growth of the table: with 1000 events each time, 200,000 are
// added.
BENCHMARK(BM_PageAfterNewEvents)->Arg(0)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

// Storing a batch of `range(0)` events, each adding itself to its day's figure,
// against the same batch into a table without the trigger.
void BM_StoreEvents(benchmark::State& state) {
    auto& w = TheWorld();
    for (auto _ : state) w.AddEvents(state.range(0), state.range(1) == 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The second argument picks the table, so the gap between the two rows is what the trigger costs
// per batch of 100.
BENCHMARK(BM_StoreEvents)
    ->ArgNames({"events", "counted"})
    ->Args({100, 1})
    ->Args({100, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_DirectGroupByForComparison(benchmark::State& state) {
    auto& w = TheWorld();
    for (auto _ : state) benchmark::DoNotOptimize(w.DirectGroupBy());
}
// One iteration is enough, as each call reads the stored events again and keeps nothing between
// calls.
BENCHMARK(BM_DirectGroupByForComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
