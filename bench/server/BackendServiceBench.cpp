// Leaderboard and statistic calls on a board with many players, on a database
// file in the temporary folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "server/BackendService.h"

using namespace server;

namespace {

constexpr int kPlayers = 5000;
constexpr const char* kBoard = "Top 3 minutes";

struct Board {
    std::filesystem::path folder;
    std::unique_ptr<BackendService> service;
    std::vector<std::string> tickets;

    Board() {
        folder = std::filesystem::temp_directory_path() / ("vantorel-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        BackendSettings settings;
        settings.DatabasePath = folder / "backend.sqlite3";
        service = std::move(BackendService::Open(settings).Value());
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> score(0, 2000);  // many ties
        for (int i = 0; i < kPlayers; ++i) {
            auto login = service->LoginWithCustomId({BackendSettings::DefaultTitleId, true, "p" + std::to_string(i)});
            tickets.push_back(login.Value().SessionTicket);
            service->UpdateDisplayName(tickets.back(), {"Player" + std::to_string(i)});
            service->UpdatePlayerStatistics(tickets.back(), {{{kBoard, score(rng)}}});
        }
    }
    ~Board() {
        service.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Board& Shared() {
    static Board board;
    return board;
}

void BM_TopThree(benchmark::State& state) {
    auto& b = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(b.service->GetLeaderboard(b.tickets[0], {kBoard, 0, 3}));
}
BENCHMARK(BM_TopThree);

void BM_AroundPlayer(benchmark::State& state) {
    auto& b = Shared();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.service->GetLeaderboardAroundPlayer(b.tickets[i], {kBoard, 10}));
        i = (i + 97) % b.tickets.size();
    }
}
BENCHMARK(BM_AroundPlayer);

// A committed write each time (the game's end-of-game post).
void BM_UpdateStatistic(benchmark::State& state) {
    auto& b = Shared();
    std::int32_t value = 3000;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.service->UpdatePlayerStatistics(b.tickets[1], {{{kBoard, ++value}}}));
}
BENCHMARK(BM_UpdateStatistic);

}  // namespace
