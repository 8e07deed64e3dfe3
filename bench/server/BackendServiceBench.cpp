// The backend core on a board of many players (1,000,000 unless
// VANTOREL_BENCH_PLAYERS says otherwise): around-player, top-10 and score posts,
// on 1 and 2 threads. The board is built once into a file in the temporary
// folder and reused by later runs. Besides the time per call, each run prints
// the spread of single calls (median, 99th percentile, slowest) over all its
// threads, so a caller that waits behind another shows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>

#include <sqlite3.h>

#include "server/BackendService.h"
#include "server/BoardKey.h"
#include "server/CryptoUtil.h"
#include "server/SqliteStorage.h"

using namespace server;

namespace {

constexpr const char* kBoard = "Top 3 minutes";

int PlayerCount() {
    const char* text = std::getenv("VANTOREL_BENCH_PLAYERS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1'000'000;
}

std::string CustomId(int i) { return "bench-player-" + std::to_string(i); }

// Writes the players and their scores straight into a new file in one
// transaction (a million logins and posts one by one would take many minutes),
// then lets the storage count the board from its rows.
void BuildBoardFile(const std::filesystem::path& file, int players) {
    const auto partial = std::filesystem::path(file.string() + ".partial");
    std::filesystem::remove(partial);
    SqliteStorage(SqliteOptions{partial, 1, false});  // the current schema, empty
    sqlite3* db = nullptr;
    sqlite3_open(partial.string().c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* player = nullptr;
    sqlite3_stmt* statistic = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (id, player_id, custom_id_hash, display_name, created_at, last_login_at) "
                       "VALUES (?1, printf('%016X', ?1), ?2, ?3, 'bench', 'bench')",
                       -1, &player, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO statistics (player, name, value, achieved_seq, updated_at, sort_key) "
                       "VALUES (?1, ?2, ?3, ?1, 'bench', ?4)",
                       -1, &statistic, nullptr);
    std::mt19937 rng(7);
    // Scores of a timed game: many players near the middle, so many ties there.
    std::normal_distribution<double> score(20000, 6000);
    for (int i = 1; i <= players; ++i) {
        const std::string hash = *CryptoUtil::Sha256Hex(CustomId(i));
        const std::string name = "Player" + std::to_string(i);
        sqlite3_bind_int64(player, 1, i);
        sqlite3_bind_text(player, 2, hash.c_str(), -1, SQLITE_TRANSIENT);
        if (i % 100 == 0)
            sqlite3_bind_text(player, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(player, 3);
        sqlite3_step(player);
        sqlite3_reset(player);
        const auto value = static_cast<std::int32_t>(std::max(0.0, score(rng)));
        sqlite3_bind_int64(statistic, 1, i);
        sqlite3_bind_text(statistic, 2, kBoard, -1, SQLITE_STATIC);
        sqlite3_bind_int64(statistic, 3, value);
        sqlite3_bind_int64(statistic, 4, board::Key(value, i));
        sqlite3_step(statistic);
        sqlite3_reset(statistic);
    }
    sqlite3_finalize(player);
    sqlite3_finalize(statistic);
    const std::string counter =
        "INSERT INTO counters (name, value) VALUES ('achievement', " + std::to_string(players) + ")";
    sqlite3_exec(db, counter.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    SqliteStorage(SqliteOptions{partial, 1, false}).RecountBoards();
    std::filesystem::rename(partial, file);
}

struct Board {
    int players = PlayerCount();
    std::filesystem::path file;
    std::unique_ptr<BackendService> service;
    std::vector<std::string> tickets;  // a sample of logged-in players

    Board() {
        file = std::filesystem::temp_directory_path() /
               ("vantorel-bench-board-v2-" + std::to_string(players) + ".sqlite3");
        if (!std::filesystem::exists(file)) {
            const auto started = std::chrono::steady_clock::now();
            BuildBoardFile(file, players);
            std::fprintf(stderr, "built a board of %d players in %.0f s (%s)\n", players,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                         file.string().c_str());
        }
        BackendSettings settings;
        settings.DatabasePath = file;
        settings.SessionIdleTimeout = std::chrono::seconds(0);
        settings.ReadConnections = 4;
        service = std::move(BackendService::Open(settings).Value());
        for (int i = 1; i <= players; i += std::max(1, players / 2000)) {
            auto login = service->LoginWithCustomId({BackendSettings::DefaultTitleId, false, CustomId(i)});
            if (!login) std::abort();
            tickets.push_back(login.Value().SessionTicket);
        }
    }
};

Board& Shared() {
    static Board board;
    return board;
}

// Single-call times of the current run, gathered from every thread.
std::mutex gLatencyMutex;
std::vector<double> gLatencies;

void ResetLatencies(const benchmark::State&) {
    Shared();
    std::lock_guard lock(gLatencyMutex);
    gLatencies.clear();
}

void ReportLatencies(const benchmark::State& state) {
    std::lock_guard lock(gLatencyMutex);
    if (gLatencies.empty()) return;
    std::sort(gLatencies.begin(), gLatencies.end());
    const auto at = [&](double q) { return gLatencies[static_cast<std::size_t>(q * (gLatencies.size() - 1))]; };
    std::printf("  %d thread(s), %zu calls: median %.3f ms, p99 %.3f ms, slowest %.3f ms (%.1fx the median)\n",
                state.threads(), gLatencies.size(), at(0.5), at(0.99), gLatencies.back(), gLatencies.back() / at(0.5));
}

template <class Call>
void Timed(benchmark::State& state, Call call) {
    std::vector<double> mine;
    mine.reserve(200000);
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 7919;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        call(i);
        mine.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        i += 97;
    }
    state.SetItemsProcessed(state.iterations());
    std::lock_guard lock(gLatencyMutex);
    gLatencies.insert(gLatencies.end(), mine.begin(), mine.end());
}

void BM_AroundPlayer(benchmark::State& state) {
    auto& b = Shared();
    Timed(state, [&](std::size_t i) {
        auto rows = b.service->GetLeaderboardAroundPlayer(b.tickets[i % b.tickets.size()], {kBoard, 10});
        if (!rows || rows.Value().Rows.size() != 10) state.SkipWithError("around-player failed");
    });
}
BENCHMARK(BM_AroundPlayer)->Setup(ResetLatencies)->Teardown(ReportLatencies)->Threads(1)->Threads(2)->UseRealTime();

void BM_TopTen(benchmark::State& state) {
    auto& b = Shared();
    Timed(state, [&](std::size_t i) {
        auto rows = b.service->GetLeaderboard(b.tickets[i % b.tickets.size()], {kBoard, 0, 10});
        if (!rows || rows.Value().Rows.size() != 10) state.SkipWithError("top-10 failed");
    });
}
BENCHMARK(BM_TopTen)->Setup(ResetLatencies)->Teardown(ReportLatencies)->Threads(1)->Threads(2)->UseRealTime();

// A committed write each time: a player's new best (the game's end-of-game post).
void BM_ScorePost(benchmark::State& state) {
    auto& b = Shared();
    static std::atomic<std::int32_t> next{100000};
    Timed(state, [&](std::size_t i) {
        auto out = b.service->UpdatePlayerStatistics(b.tickets[i % b.tickets.size()], {{{kBoard, ++next}}});
        if (!out) state.SkipWithError("score post failed");
    });
}
BENCHMARK(BM_ScorePost)->Setup(ResetLatencies)->Teardown(ReportLatencies)->Threads(1)->Threads(2)->UseRealTime();

// Reads while another thread posts: the reader must not queue behind the writer.
void BM_AroundPlayerWhilePosting(benchmark::State& state) {
    auto& b = Shared();
    static std::atomic<std::int32_t> next{200000};
    if (state.thread_index() == 1) {
        for (auto _ : state) b.service->UpdatePlayerStatistics(b.tickets[(next % 1000) + 1], {{{kBoard, ++next}}});
        return;
    }
    Timed(state, [&](std::size_t i) {
        auto rows = b.service->GetLeaderboardAroundPlayer(b.tickets[i % b.tickets.size()], {kBoard, 10});
        if (!rows) state.SkipWithError("around-player failed");
    });
}
BENCHMARK(BM_AroundPlayerWhilePosting)->Setup(ResetLatencies)->Teardown(ReportLatencies)->Threads(2)->UseRealTime();

}  // namespace
