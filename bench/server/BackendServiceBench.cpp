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

#include "bench/server/LoadSeed.h"
#include "server/BackendService.h"
#include "server/SqliteStorage.h"

using namespace server;

namespace {

constexpr const char* kBoard = bench::kSeedBoard;

int PlayerCount() {
    const char* text = std::getenv("VANTOREL_BENCH_PLAYERS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 1'000'000;
}

std::string CustomId(int i) { return bench::SeededCustomId("bench-player-", i); }

// The players and their scores straight into a new file (bench/server/LoadSeed.h).
void BuildBoardFile(const std::filesystem::path& file, int players) {
    const auto partial = std::filesystem::path(file.string() + ".partial");
    std::filesystem::remove(partial);
    bench::SeedSqlite(partial, players, "bench-player-");
    std::filesystem::rename(partial, file);
}

struct Board {
    int players = PlayerCount();
    std::filesystem::path file;
    std::unique_ptr<BackendService> service;
    std::vector<std::string> tickets;  // a sample of logged-in players

    Board() {
        file = std::filesystem::temp_directory_path() /
               ("vantorel-bench-board-v4-" + std::to_string(players) + ".sqlite3");
        if (!std::filesystem::exists(file)) {
            const auto started = std::chrono::steady_clock::now();
            BuildBoardFile(file, players);
            std::fprintf(stderr, "built a board of %d players in %.0f s (%s)\n", players,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                         file.string().c_str());
        }
        BackendSettings settings;
        settings.Statistics.push_back(kBoard);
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
